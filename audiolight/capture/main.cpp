// brommelivantos-audio-capture: listens to what the desktop plays and sends
// level frames (data kind 1) and the music colour (kind 2) to the main
// program over the session bus, as its audio capture window
// ("BROMMELIVANTOSAUDIORECORD"). See docs/audiolight.md.
//
//   brommelivantos-audio-capture [--file WAV] [--print] [--exit-with-main]
#include <QCoreApplication>
#include <QDBusServiceWatcher>
#include <QTimer>

#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/CopyData.h"
#include "app/ipc/BusLink.h"
#include "app/ipc/MessageNames.h"
#include "audiolight/CaptureLink.h"
#include "audiolight/capture/AudioSource.h"
#include "audiolight/capture/CaptureControl.h"
#include "audiolight/capture/LevelAnalyser.h"
#include "audiolight/capture/WavFile.h"
#include "platform/Debug.h"
#include "platform/InstanceLock.h"

namespace {

using namespace audiolight;
using namespace audiolight::capture;

struct Options {
    std::string file;
    bool print = false;
    bool exitWithMain = false;
};

constexpr const char* kUsage =
    "usage: brommelivantos-audio-capture [--file WAV] [--print] [--exit-with-main]\n"
    "  --file WAV        take the samples from a WAV file instead of the desktop's output\n"
    "  --print           write each frame's 500 levels as one line instead of sending them\n"
    "  --exit-with-main  end when the main program leaves the session bus\n";

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--print") {
            o.print = true;
        } else if (a == "--exit-with-main") {
            o.exitWithMain = true;
        } else if (a == "--file" && i + 1 < argc) {
            o.file = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// The input: the file when one is named, else the default output's monitor.
std::unique_ptr<IAudioSource> MakeSource(const Options& o, std::string& error) {
    const size_t fragment = kPulseRate / kFramesPerSecond;
    if (o.file.empty()) return MakePulseMonitorSource(fragment);
    WavAudio wav = ReadWavFile(o.file);
    if (!wav.Ok()) {
        error = o.file + ": " + wav.error;
        return nullptr;
    }
    const size_t chunk = wav.sampleRate / kFramesPerSecond;
    return std::make_unique<CWavFileSource>(wav.sampleRate, std::move(wav.samples), !o.print,
                                            !o.print, chunk);
}

void PrintFrame(const LevelFrame& frame) {
    std::string line;
    line.reserve(frame.size() * 5);
    for (size_t i = 0; i < frame.size(); ++i) {
        if (i) line.push_back(' ');
        line += std::to_string(frame[i]);
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// --print: frames to stdout until the file ends or a signal comes.
int RunPrint(const Options& o) {
    std::string error;
    std::unique_ptr<IAudioSource> source = MakeSource(o, error);
    if (!source) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    CLevelAnalyser analyser(source->SampleRate());
    if (!source->Start([&](std::span<const float> s) { analyser.Push(s, PrintFrame); })) {
        std::fprintf(stderr, "no audio input: %s\n", source->Error().c_str());
        return 1;
    }
    const timespec poll{0, 50 * 1000 * 1000};
    while (!source->Finished() && sigtimedwait(&stopSignals, nullptr, &poll) < 0) {
    }
    source->Stop();
    return 0;
}

// The capture window on the bus: commands from the main program, frames to it.
class CCaptureApp : public QObject {
  public:
    explicit CCaptureApp(Options o) : options_(std::move(o)), lock_(CaptureMutexName()) {}

    bool Start() {
        link_.SetAcceptedNames({std::string(app::ipc::kAudioLightMessage)});
        link_.SetMessageHandler([this](const std::string&, int64_t w, int64_t l) {
            const int64_t answer = control_.OnAudioLight(w, l);
            Tend();
            return answer;
        });
        link_.SetCopyDataHandler([this](int64_t, int64_t type, const QByteArray& data) {
            if (type != int64_t(app::kCopyDataAudioStyle)) return int64_t(0);
            control_.OnStyleColour(
                std::span(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())));
            return int64_t(data.size());
        });
        if (!link_.PublishWindow(QString::fromStdString(CaptureWindowTitle()))) return false;
        if (options_.exitWithMain) WatchMain();
        QObject::connect(&tend_, &QTimer::timeout, this, [this] { Tend(); });
        tend_.start(1000);
        return true;
    }

  private:
    void WatchMain() {
        watcher_ = new QDBusServiceWatcher(
            app::ipc::WindowServiceName(QString::fromLatin1(app::ipc::kInstanceName.data())),
            QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForUnregistration, this);
        QObject::connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                         [] { QCoreApplication::quit(); });
    }

    // Opens or closes the input as the commands ask, restarts a failed one,
    // and holds the capture mutex while frames go out.
    void Tend() {
        if (source_ && (!control_.WantsInput() || source_->Failed())) StopSource();
        if (control_.WantsInput() && !source_) StartSource();
        if (control_.Sending() && source_ && !lock_.Held()) (void)lock_.TryAcquire();
        if (!(control_.Sending() && source_)) lock_.Release();
    }

    void StartSource() {
        std::string error;
        source_ = MakeSource(options_, error);
        if (!source_) {
            platform::DebugOutF("audio capture: %s", error.c_str());
            return;
        }
        analyser_ = std::make_unique<CLevelAnalyser>(source_->SampleRate());
        const bool started = source_->Start([this](std::span<const float> s) {
            analyser_->Push(s, [this](const LevelFrame& f) {
                // A long silence wakes nobody: after kSettledFrames silent
                // frames (levels and colour have come to rest) they stay
                // on the audio thread.
                const bool silent =
                    std::all_of(f.begin(), f.end(), [](int32_t v) { return v == 0; });
                audioSilentFrames_ = silent ? audioSilentFrames_ + 1 : 0;
                if (audioSilentFrames_ > kSettledFrames) return;
                QMetaObject::invokeMethod(
                    this, [this, f] { OnFrame(f); }, Qt::QueuedConnection);
            });
        });
        if (!started) StopSource();
    }

    void StopSource() {
        if (source_) source_->Stop();
        source_.reset();
        analyser_.reset();
    }

    // Silence is sent until the main program's bands have surely fallen to
    // 0 (each frame divides them by 4 at least: 2000 reaches 0 in 7), then
    // no more level frames go out until there is sound again.
    static constexpr int kSilentFramesSent = 8;
    // The music colour falls by 15 % a frame: from 255 it rounds to 0 in 38.
    static constexpr int kSettledFrames = 40;

    void OnFrame(const LevelFrame& frame) {
        if (!control_.Sending()) return;
        const QString main = QString::fromLatin1(app::ipc::kInstanceName.data());
        const int64_t self = int64_t(QCoreApplication::applicationPid());
        const bool silent =
            std::all_of(frame.begin(), frame.end(), [](int32_t v) { return v == 0; });
        silentFrames_ = silent ? silentFrames_ + 1 : 0;
        if (silentFrames_ <= kSilentFramesSent) {
            const auto bytes = EncodeLevelFrame(frame);
            link_.PostCopyDataTo(
                main, self, int64_t(app::kCopyDataAudioLevels),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        }
        if (const auto colour = control_.MusicColour(frame)) {
            QByteArray block(int(colour->size() * 4), '\0');
            for (size_t i = 0; i < colour->size(); ++i)
                for (size_t b = 0; b < 4; ++b)
                    block[qsizetype(4 * i + b)] = char(uint32_t((*colour)[i]) >> (8 * b));
            link_.PostCopyDataTo(main, self, int64_t(app::kCopyDataAudioColours), block);
        }
    }

    Options options_;
    app::ipc::CBusLink link_;
    CCaptureControl control_;
    platform::InstanceLock lock_;
    std::unique_ptr<IAudioSource> source_;
    std::unique_ptr<CLevelAnalyser> analyser_;
    QTimer tend_;
    int silentFrames_ = 0;       // UI thread
    int audioSilentFrames_ = 0;  // audio thread
    QDBusServiceWatcher* watcher_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.print) return RunPrint(options);
    QCoreApplication app(argc, argv);
    CCaptureApp capture(options);
    if (!capture.Start()) {
        std::fputs("another audio capture program runs, or there is no session bus\n", stderr);
        return 1;
    }
    return app.exec();
}
