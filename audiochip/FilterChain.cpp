/*
 * Builds PipeWire filter-chain configuration text for a series equaliser and a four-branch voice
 * effect graph, and runs each chain under its own detached pipewire process, tracked by a pid
 * file. EqualiserConfig or VoiceConfig produce the text; CFilterChainProcess::Start writes it to
 * the runtime folder, double-forks pipewire with -c on it, records the pid and polls HasNode until
 * the node shows up on the server. SetFilterParams and GetFilterParams each open a
 * CPipeWireSession, bind the named node and exchange a Props object. A session connects, collects
 * node names during its first roundtrip and is torn down at scope exit, so no connection is kept
 * between calls.
 */
#include "audiochip/FilterChain.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <spa/pod/iter.h>
#include <spa/utils/result.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace audiochip {
namespace fs = std::filesystem;

namespace {

constexpr double kBandQ = 1.41;  // one octave per band
// Together with kNodeWaitStep this bounds each wait for a node to appear or a process to exit at
// 100 × 50 ms = 5 s.
constexpr int kNodeWaitSteps = 100;
constexpr auto kNodeWaitStep = std::chrono::milliseconds(50);
// Longest time Roundtrip lets the main loop run before its timer ends the wait; Roundtrip puts
// only whole seconds into the timer, so 3000 gives 3 s.
constexpr int kRoundtripMs = 3000;

// Returns the first of the fixed install paths that this process may execute, or nullptr when none
// is executable; Start and FilterChainsInstalled both rely on it.
const char* PipeWireProgram() {
    for (const char* p : {"/usr/bin/pipewire", "/bin/pipewire", "/usr/local/bin/pipewire"})
        if (::access(p, X_OK) == 0) return p;
    return nullptr;
}

// Wraps text in double quotes for the config, dropping every double quote and backslash instead of
// escaping them, so a value cannot end the string early; for example a"b\c becomes "abc".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        if (c != '"' && c != '\\') out += c;
    return out + "\"";
}

// The modules a filter-chain process needs beside the chain itself.
std::string ConfigHead() {
    // Opening of every config: log level 0, the SPA factories, the client modules needed to
    // publish nodes, and the filter-chain module whose args object is left open for the caller and
    // closed by ConfigTail.
    return "context.properties = { log.level = 0 }\n"
           "context.spa-libs = {\n"
           "    audio.convert.* = audioconvert/libspa-audioconvert\n"
           "    support.*       = support/libspa-support\n"
           "}\n"
           "context.modules = [\n"
           "    { name = libpipewire-module-protocol-native }\n"
           "    { name = libpipewire-module-client-node }\n"
           "    { name = libpipewire-module-adapter }\n"
           "    { name = libpipewire-module-filter-chain\n"
           "        args = {\n";
}

// Closes the args object, the filter-chain module entry and the modules list opened by ConfigHead;
// the two are only valid as a pair.
std::string ConfigTail() {
    return "        }\n    }\n]\n";
}

std::string Node(const std::string& name, const std::string& label, const std::string& controls,
                 const std::string& config = {}) {
    // Name and label are written unquoted, the config block comes before the control block, and
    // each block is left out when its text is empty.
    std::string n = "                { type = builtin name = " + name + " label = " + label;
    if (!config.empty()) n += " config = { " + config + " }";
    if (!controls.empty()) n += " control = { " + controls + " }";
    return n + " }\n";
}

std::string Link(const std::string& out, const std::string& in) {
    // Both ports are quoted because port names can contain spaces, as in "In 1".
    return "                { output = \"" + out + "\" input = \"" + in + "\" }\n";
}

std::string Num(double v) {
    char text[32];
    // Three decimals, so an integer gain of -4 is written -4.000 and kBandQ as 1.410.
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

}  // namespace

// Zero-based index to the control of the matching biquad node: band 0 gives "band1:Gain", the node
// names EqualiserConfig creates.
std::string BandParam(int band) {
    return "band" + std::to_string(band + 1) + ":Gain";
}

FilterParams VoiceSelectionParams(int effect) {
    FilterParams p;
    // One entry per mixer input, gain 1 for the chosen effect and 0 for the rest: effect 2 gives
    // Gain 1..4 as 0, 0, 1, 0. An effect outside 0..kVoiceEffects-1 sets every input to 0, which
    // silences the output.
    for (int i = 0; i < kVoiceEffects; ++i)
        p.emplace_back("mix:Gain " + std::to_string(i + 1), i == effect ? 1.0f : 0.0f);
    return p;
}

std::string EqualiserConfig(const std::string& targetSink, const Gains& gains) {
    std::string nodes, links;
    // Each band is a peaking biquad at its chart frequency with the shared Q and its integer gain
    // in dB.
    for (int b = 0; b < kEqBands; ++b) {
        const std::string name = "band" + std::to_string(b + 1);
        nodes += Node(name, "bq_peaking",
                      "\"Freq\" = " + Num(kEqFrequencies[size_t(b)]) + " \"Q\" = " + Num(kBandQ) +
                          " \"Gain\" = " + Num(gains[size_t(b)]));
        // Band 1 has no predecessor; for b = 1 this links band1:Out to band2:In, so kEqBands bands
        // get kEqBands - 1 links in series.
        if (b > 0) links += Link("band" + std::to_string(b) + ":Out", name + ":In");
    }
    // The capture side is the visible Audio/Sink named kEqualiserNode; the playback side, named
    // with ".output", is passive and targets the given sink, so audio played to the equaliser ends
    // up on that sink.
    return ConfigHead() +
           "            node.description = \"Headset equaliser\"\n"
           "            media.name = \"Headset equaliser\"\n"
           "            filter.graph = {\n"
           "                nodes = [\n" +
           nodes + "                ]\n                links = [\n" + links +
           "                ]\n            }\n"
           "            audio.channels = 2\n"
           "            audio.position = [ FL FR ]\n"
           "            capture.props = { node.name = \"" +
           std::string(kEqualiserNode) +
           "\" media.class = Audio/Sink }\n"
           "            playback.props = { node.name = \"" +
           std::string(kEqualiserNode) +
           ".output\" node.passive = true target.object = " + Quoted(targetSink) + " }\n" +
           ConfigTail();
}

// Builds a mono graph in which the copy node split feeds four branches whose outputs reach mixer
// inputs 1 to 4 in the order radio, echo, robot, deep, the same order as the effect index of
// VoiceSelectionParams.
std::string VoiceConfig(const std::string& targetSource, int effect) {
    // radio: a narrow telephone band; echo: two repeats; robot: a short comb;
    // deep: the highs taken away and the lows raised.
    std::string nodes =
        Node("split", "copy", "") + Node("radio_hp", "bq_highpass", "\"Freq\" = 400.0") +
        Node("radio_lp", "bq_lowpass", "\"Freq\" = 3000.0") +
        Node("radio_pk", "bq_peaking", "\"Freq\" = 1500.0 \"Gain\" = 6.0") +
        Node("echo_d1", "delay", "\"Delay (s)\" = 0.25", "\"max-delay\" = 1.0") +
        Node("echo_d2", "delay", "\"Delay (s)\" = 0.5", "\"max-delay\" = 1.0") +
        Node("echo_mix", "mixer", "\"Gain 1\" = 1.0 \"Gain 2\" = 0.6 \"Gain 3\" = 0.3") +
        Node("robot_d1", "delay", "\"Delay (s)\" = 0.008", "\"max-delay\" = 0.1") +
        Node("robot_d2", "delay", "\"Delay (s)\" = 0.016", "\"max-delay\" = 0.1") +
        Node("robot_mix", "mixer", "\"Gain 1\" = 0.5 \"Gain 2\" = 0.5 \"Gain 3\" = 0.5") +
        Node("deep_lp", "bq_lowpass", "\"Freq\" = 700.0") +
        Node("deep_ls", "bq_lowshelf", "\"Freq\" = 200.0 \"Gain\" = 9.0");
    std::string mix;
    // The mixer starts on the chosen effect; substr(4) drops the "mix:" prefix, so "mix:Gain 3"
    // becomes the control "Gain 3" of the mix node itself.
    for (const auto& [name, gain] : VoiceSelectionParams(effect))
        mix += "\"" + name.substr(4) + "\" = " + Num(gain) + " ";
    nodes += Node("mix", "mixer", mix);
    // Echo and robot each take the dry signal on mixer input 1 and two delayed copies on inputs 2
    // and 3, weighted by the gains in their mixer nodes.
    const std::string links =
        Link("split:Out", "radio_hp:In") + Link("radio_hp:Out", "radio_lp:In") +
        Link("radio_lp:Out", "radio_pk:In") + Link("radio_pk:Out", "mix:In 1") +
        Link("split:Out", "echo_mix:In 1") + Link("split:Out", "echo_d1:In") +
        Link("split:Out", "echo_d2:In") + Link("echo_d1:Out", "echo_mix:In 2") +
        Link("echo_d2:Out", "echo_mix:In 3") + Link("echo_mix:Out", "mix:In 2") +
        Link("split:Out", "robot_mix:In 1") + Link("split:Out", "robot_d1:In") +
        Link("split:Out", "robot_d2:In") + Link("robot_d1:Out", "robot_mix:In 2") +
        Link("robot_d2:Out", "robot_mix:In 3") + Link("robot_mix:Out", "mix:In 3") +
        Link("split:Out", "deep_lp:In") + Link("deep_lp:Out", "deep_ls:In") +
        Link("deep_ls:Out", "mix:In 4");
    // The graph's entry is split:In and its exit mix:Out; the capture side is passive and reads
    // the given source, while the playback side is published as the Audio/Source named kVoiceNode.
    return ConfigHead() +
           "            node.description = \"Headset voice effects\"\n"
           "            media.name = \"Headset voice effects\"\n"
           "            filter.graph = {\n"
           "                nodes = [\n" +
           nodes + "                ]\n                links = [\n" + links +
           "                ]\n                inputs = [ \"split:In\" ]\n"
           "                outputs = [ \"mix:Out\" ]\n            }\n"
           "            audio.channels = 1\n"
           "            audio.position = [ MONO ]\n"
           "            capture.props = { node.name = \"" +
           std::string(kVoiceNode) +
           ".input\" node.passive = true target.object = " + Quoted(targetSource) +
           " }\n"
           "            playback.props = { node.name = \"" +
           std::string(kVoiceNode) + "\" media.class = Audio/Source }\n" + ConfigTail();
}

bool FilterChainsInstalled() {
    // True only when a pipewire executable is found and the filter-chain module file in the
    // build-time module directory is readable; whether a server runs is not checked.
    return PipeWireProgram() &&
           ::access(BROM_PIPEWIRE_MODULE_DIR "/libpipewire-module-filter-chain.so", R_OK) == 0;
}

// --- the process ---------------------------------------------------------------

std::string CFilterChainProcess::Folder() const {
    // When XDG_RUNTIME_DIR is unset or empty, a folder in /tmp named with the real user id is used
    // instead, so different users get separate pid and config files.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/brommelivantos/";
    return "/tmp/brommelivantos-" + std::to_string(::getuid()) + "/";
}

std::string CFilterChainProcess::ConfigPath() const {
    // Config and pid file names come from the node name, so each chain keeps its own pair of
    // files.
    return Folder() + node_ + ".conf";
}

std::string CFilterChainProcess::PidPath() const {
    return Folder() + node_ + ".pid";
}

std::optional<int> CFilterChainProcess::RunningPid() const {
    int pid = 0;
    // A missing or unreadable pid file, or a pid of zero or below, means not running.
    if (!(std::ifstream(PidPath()) >> pid) || pid <= 0) return std::nullopt;
    // The number is ours only while that process runs our configuration.
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    // Reads the NUL-separated argument list of that pid; a process that has gone, or a reused pid
    // running something else, lacks ConfigPath there and counts as not running.
    const std::string args((std::istreambuf_iterator<char>(cmdline)), {});
    if (args.find(ConfigPath()) == std::string::npos) return std::nullopt;
    return pid;
}

bool CFilterChainProcess::Running() const {
    return RunningPid().has_value();
}

bool CFilterChainProcess::Start(const std::string& config) {
    // A chain that already runs is left alone: the new config is neither written nor applied, and
    // true is returned.
    if (Running()) return true;
    const char* program = PipeWireProgram();
    if (!program) return false;
    std::error_code ec;
    // Errors creating the folder are ignored here; they show up when the config file cannot be
    // written.
    fs::create_directories(Folder(), ec);
    ::chmod(Folder().c_str(), 0700);
    if (!(std::ofstream(ConfigPath()) << config)) return false;
    const std::string path = ConfigPath();
    const char* argv[] = {program, "-c", path.c_str(), nullptr};
    int fds[2];
    // The pipe carries the grandchild's pid back to this process; O_CLOEXEC closes both ends in
    // the grandchild when it execs pipewire.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // Two forks: the process is nobody's child and lives on after us.
    const pid_t child = ::fork();
    // On a failed fork both pipe ends are closed before returning false.
    if (child < 0) return ::close(fds[0]), ::close(fds[1]), false;
    if (child == 0) {
        ::setsid();
        // The intermediate child has already called setsid, so pipewire runs in a session of its
        // own, away from the caller's terminal and process group.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // Standard streams go to /dev/null and every other descriptor is closed, so pipewire
            // keeps none of the caller's files; _exit(127) ends the grandchild when execv fails.
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::close_range(3, ~0U, 0);
            ::execv(program, const_cast<char* const*>(argv));
            ::_exit(127);
        }
        (void)!::write(fds[1], &grandchild, sizeof grandchild);
        ::_exit(0);
    }
    ::close(fds[1]);
    pid_t pid = -1;
    // A short read, such as when the intermediate child dies before writing, or a -1 from its
    // failed fork gives got false; the intermediate child is reaped afterwards so it leaves no
    // zombie.
    const bool got = ::read(fds[0], &pid, sizeof pid) == ssize_t(sizeof pid) && pid > 0;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    if (!got) return false;
    // The pid file is written before the node is seen, so Stop can still end a process that never
    // publishes its node.
    std::ofstream(PidPath()) << pid << "\n";
    // Each poll opens a new session through HasNode; a false return after 5 s leaves the process
    // running.
    for (int i = 0; i < kNodeWaitSteps; ++i) {
        if (HasNode(node_)) return true;
        std::this_thread::sleep_for(kNodeWaitStep);
    }
    return false;
}

void CFilterChainProcess::Stop() {
    // Only a pid that RunningPid has matched against ConfigPath is signalled; a stale pid file
    // sends no signal.
    if (const std::optional<int> pid = RunningPid()) {
        ::kill(*pid, SIGTERM);
        // Waits up to 5 s for the process to exit; a process that stays is not signalled again.
        for (int i = 0; i < kNodeWaitSteps && Running(); ++i)
            std::this_thread::sleep_for(kNodeWaitStep);
    }
    std::error_code ec;
    // The pid file is removed even when nothing ran or the process outlived the wait; errors are
    // ignored.
    fs::remove(PidPath(), ec);
}

// --- the server's nodes and their parameters -----------------------------------

namespace {

// One connection to the PipeWire server, for a few requests and answers.
class CPipeWireSession {
  public:
    // Each step runs only if the previous one produced an object; any failure leaves connected_
    // false, which later calls report as failure. The registry listener is added before the first
    // Roundtrip, so existing nodes are in nodes_ by the time the constructor returns.
    CPipeWireSession() {
        pw_init(nullptr, nullptr);
        loop_ = pw_main_loop_new(nullptr);
        if (!loop_) return;
        context_ = pw_context_new(pw_main_loop_get_loop(loop_), nullptr, 0);
        if (context_) core_ = pw_context_connect(context_, nullptr, 0);
        if (!core_) return;
        pw_core_add_listener(core_, &coreHook_, &kCoreEvents, this);
        registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
        pw_registry_add_listener(registry_, &registryHook_, &kRegistryEvents, this);
        // One timer per session, re-armed by every Roundtrip to bound its wait.
        timer_ =
            pw_loop_add_timer(pw_main_loop_get_loop(loop_), &CPipeWireSession::OnTimeout, this);
        connected_ = Roundtrip();
    }
    ~CPipeWireSession() {
        // Proxies are destroyed before the core is disconnected, then the context, and last the
        // loop they run on.
        if (node_) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(node_));
        if (registry_) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
        if (core_) pw_core_disconnect(core_);
        if (context_) pw_context_destroy(context_);
        if (loop_) pw_main_loop_destroy(loop_);
    }
    CPipeWireSession(const CPipeWireSession&) = delete;
    CPipeWireSession& operator=(const CPipeWireSession&) = delete;

    bool Connected() const { return connected_; }
    // Searches ids in ascending order, so with duplicate names the lowest id wins.
    std::optional<uint32_t> NodeId(const std::string& name) const {
        for (const auto& [id, n] : nodes_)
            if (n == name) return id;
        return std::nullopt;
    }
    // Binds the node of that name; false when the server has none.
    bool Bind(const std::string& name) {
        const auto id = NodeId(name);
        // Fails when the constructor did not connect or the registry listed no node of that name.
        if (!connected_ || !id) return false;
        node_ = static_cast<pw_node*>(
            pw_registry_bind(registry_, *id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        if (!node_) return false;
        // The node listener must be in place before Params asks for parameters, because the
        // replies arrive as param events.
        pw_node_add_listener(node_, &nodeHook_, &kNodeEvents, this);
        return Roundtrip();
    }
    bool SetParams(const FilterParams& params) {
        uint8_t buffer[4096];
        // The Props object holds one "params" struct of alternating name strings and float values
        // in a 4096-byte buffer; a pod that does not fit makes the outer pop return null, and the
        // call fails.
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_pod_frame object, list;
        spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
        spa_pod_builder_prop(&b, SPA_PROP_params, 0);
        spa_pod_builder_push_struct(&b, &list);
        for (const auto& [name, value] : params) {
            spa_pod_builder_string(&b, name.c_str());
            spa_pod_builder_float(&b, value);
        }
        spa_pod_builder_pop(&b, &list);
        const auto* pod = static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
        // A null pod or a rejected set_param returns false without waiting.
        if (!pod || pw_node_set_param(node_, SPA_PARAM_Props, 0, pod) < 0) return false;
        return Roundtrip();
    }
    std::optional<std::map<std::string, float>> Params() {
        // Cleared first so values from an earlier call cannot appear in this one.
        params_.clear();
        gotParams_ = false;
        // Asks for every Props param, index 0 up to UINT32_MAX with no filter; answers arrive
        // through OnParam during the next Roundtrip.
        pw_node_enum_params(node_, 0, SPA_PARAM_Props, 0, UINT32_MAX, nullptr);
        // nullopt when the wait fails or no Props reply with a params struct came back.
        if (!Roundtrip() || !gotParams_) return std::nullopt;
        return params_;
    }

  private:
    // Waits until the server has answered everything asked so far.
    bool Roundtrip() {
        if (!core_) return false;
        // pw_core_sync returns the sequence number the matching done event will carry; OnDone
        // compares it with pending_, so the done of an earlier sync is ignored.
        pending_ = pw_core_sync(core_, PW_ID_CORE, pending_);
        done_ = false;
        failed_ = false;
        // Armed once with no repeat interval; kRoundtripMs / 1000 truncates to whole seconds.
        timespec timeout{kRoundtripMs / 1000, 0};
        timespec interval{0, 0};
        pw_loop_update_timer(pw_main_loop_get_loop(loop_), timer_, &timeout, &interval, false);
        // Blocks this thread dispatching events until OnDone, OnError or OnTimeout quits the loop.
        pw_main_loop_run(loop_);
        return done_ && !failed_;
    }
    static void OnTimeout(void* data, uint64_t) {
        auto* s = static_cast<CPipeWireSession*>(data);
        s->failed_ = true;
        pw_main_loop_quit(s->loop_);
    }
    static void OnDone(void* data, uint32_t id, int seq) {
        auto* s = static_cast<CPipeWireSession*>(data);
        // Only the done for this session's latest sync ends the wait.
        if (id != PW_ID_CORE || seq != s->pending_) return;
        s->done_ = true;
        pw_main_loop_quit(s->loop_);
    }
    static void OnError(void* data, uint32_t id, int, int, const char*) {
        auto* s = static_cast<CPipeWireSession*>(data);
        // Errors on other objects, such as a bound node, are ignored; only core errors fail the
        // current roundtrip.
        if (id != PW_ID_CORE) return;
        s->failed_ = true;
        pw_main_loop_quit(s->loop_);
    }
    static void OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                         const spa_dict* props) {
        auto* s = static_cast<CPipeWireSession*>(data);
        // Only Node globals that carry a node.name are kept; a later global with the same id
        // replaces the name.
        if (std::string(type) != PW_TYPE_INTERFACE_Node || !props) return;
        if (const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME)) s->nodes_[id] = name;
    }
    static void OnGlobalRemove(void* data, uint32_t id) {
        // Keeps nodes_ current when nodes disappear while the session is open.
        static_cast<CPipeWireSession*>(data)->nodes_.erase(id);
    }
    // A Props object whose "params" list holds name and value pairs.
    static void OnParam(void* data, int, uint32_t id, uint32_t, uint32_t, const spa_pod* param) {
        auto* s = static_cast<CPipeWireSession*>(data);
        if (id != SPA_PARAM_Props || !param) return;
        const spa_pod_prop* prop = spa_pod_find_prop(param, nullptr, SPA_PROP_params);
        if (!prop || !spa_pod_is_struct(&prop->value)) return;
        const void* body = SPA_POD_BODY_CONST(&prop->value);
        const uint32_t size = SPA_POD_BODY_SIZE(&prop->value);
        const char* name = nullptr;
        // Items alternate name and value: a string sets name and the next float or double is
        // stored under it, so "band1:Gain" then 3.0 gives params_["band1:Gain"] = 3.0; a
        // non-string where a name is due is skipped and the next item is tried as a name.
        for (auto* item = static_cast<const spa_pod*>(body); spa_pod_is_inside(body, size, item);
             item = static_cast<const spa_pod*>(spa_pod_next(item))) {
            if (!name) {
                if (spa_pod_get_string(item, &name) < 0) name = nullptr;
                continue;
            }
            float f = 0;
            double d = 0;
            if (spa_pod_get_float(item, &f) == 0)
                s->params_[name] = f;
            else if (spa_pod_get_double(item, &d) == 0)
                s->params_[name] = float(d);
            // A value of any other type is dropped, and the name before it with it.
            name = nullptr;
        }
        // Set for any Props reply that has a params struct, even an empty one, so Params can tell
        // an empty answer from none.
        s->gotParams_ = true;
    }

    // Listener tables: version tells the library which callbacks the struct has, and members left
    // null are not called.
    static inline const pw_core_events kCoreEvents = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.done = &OnDone;
        e.error = &OnError;
        return e;
    }();
    static inline const pw_registry_events kRegistryEvents = [] {
        pw_registry_events e{};
        e.version = PW_VERSION_REGISTRY_EVENTS;
        e.global = &OnGlobal;
        e.global_remove = &OnGlobalRemove;
        return e;
    }();
    static inline const pw_node_events kNodeEvents = [] {
        pw_node_events e{};
        e.version = PW_VERSION_NODE_EVENTS;
        e.param = &OnParam;
        return e;
    }();

    pw_main_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_registry* registry_ = nullptr;
    pw_node* node_ = nullptr;
    spa_source* timer_ = nullptr;
    spa_hook coreHook_{}, registryHook_{}, nodeHook_{};
    // pending_ is the sequence of the last sync; done_ and failed_ are reset by each Roundtrip;
    // connected_ is the outcome of the constructor's first roundtrip.
    int pending_ = 0;
    bool done_ = false, failed_ = false, connected_ = false, gotParams_ = false;
    // Node id to node.name, filled by registry events during roundtrips.
    std::map<uint32_t, std::string> nodes_;
    // Filled by OnParam during Params.
    std::map<std::string, float> params_;
};

}  // namespace

bool HasNode(const std::string& node) {
    // Each call connects anew and sees only the nodes listed at that moment.
    CPipeWireSession s;
    return s.Connected() && s.NodeId(node).has_value();
}

bool SetFilterParams(const std::string& node, const FilterParams& params) {
    // A fresh session per call: bind by name, then send every pair in one Props request.
    CPipeWireSession s;
    return s.Bind(node) && s.SetParams(params);
}

std::optional<std::map<std::string, float>> GetFilterParams(const std::string& node) {
    // nullopt when the node is missing or no params reply arrives.
    CPipeWireSession s;
    if (!s.Bind(node)) return std::nullopt;
    return s.Params();
}

}  // namespace audiochip
