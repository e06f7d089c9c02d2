/*
 * Exposes Linux hidraw device nodes as a bus of per-collection paths and opens them for report
 * I/O. Enumerate gets node names from udev on the real /sys or from a walk of the class directory
 * otherwise. For each node, ReadNodeInfo reads the sysfs identity and report descriptor, and
 * PathSuffix writes one path per top-level collection. Open splits a path back into node name and
 * ids, rereads the node, and checks with CollectionOfPath that the suffix still matches the node
 * before opening the device file and an eventfd. The resulting HidrawNode polls both descriptors
 * together, so Abort from another thread wakes a blocked Read or Write, and it keeps only reports
 * whose ID belongs to its collection.
 */
#include "hid/HidrawBus.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "hid/Catalog.h"
#include "hid/ReportDescriptor.h"
#include "platform/Debug.h"

namespace hid {

namespace {

// What sysfs tells about one hidraw node.
struct NodeInfo {
    std::string name;  // "hidraw3"
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // Stays 0 unless a USB interface parent was found and its parent directory has a readable
    // bcdDevice.
    uint16_t version = 0;
    bool hasInterface = false;  // a USB interface is the parent
    uint16_t interfaceNumber = 0;
    // The raw bytes as sysfs holds them; Open copies them into the identity of the node it
    // returns.
    std::vector<uint8_t> descriptor;
    // The result of ParseReportDescriptor over descriptor; its collection count decides how many
    // paths the node gets.
    ParsedDescriptor parsed;
};

// Accepts "hidraw" followed by only decimal digits, at least one and at most ten. "hidraw12"
// passes, while a bare "hidraw", "hidrawx" and names over 16 characters fail.
bool IsHidrawName(const std::string& name) {
    if (name.rfind("hidraw", 0) != 0 || name.size() == 6 || name.size() > 16) return false;
    return std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads up to limit+1 bytes. Getting the extra byte means the file is longer than limit, and that
// counts as failure, so a caller never works on a cut-off file. Example: with limit 64, a 70-byte
// file yields 65 bytes and false. An empty file yields an empty string and true.
bool ReadSmallFile(const std::string& path, std::string& out, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(limit + 1, '\0');
    in.read(out.data(), std::streamsize(out.size()));
    out.resize(size_t(in.gcount()));
    return !in.bad() && out.size() <= limit;
}

bool ReadHexFile(const std::string& path, uint16_t& value) {
    std::string text;
    if (!ReadSmallFile(path, text, 64)) return false;
    char* end = nullptr;
    // strtoul stops at the trailing newline sysfs writes. The read fails when no digit was read or
    // the value needs more than 16 bits.
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (end == text.c_str() || v > 0xFFFF) return false;
    value = uint16_t(v);
    return true;
}

// HID_ID=0003:0000320F:00005084 from the HID device's uevent.
bool ReadHidId(const std::string& ueventPath, uint16_t& vendor, uint16_t& product) {
    std::string text;
    if (!ReadSmallFile(ueventPath, text, 8192)) return false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned bus = 0, v = 0, p = 0;
        // The first HID_ID line wins. The bus field is read but dropped, and the 8-digit vendor
        // and product fields are cut to their low 16 bits.
        if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, &v, &p) == 3) {
            vendor = uint16_t(v);
            product = uint16_t(p);
            return true;
        }
    }
    return false;
}

// Drops the last path component. A path with no slash, or with only a leading one, gives "/", so
// repeated calls end at the root.
std::string Parent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Follows symlinks such as class/hidraw/<node>/device to the real device directory, so that Parent
// then climbs the physical device tree. Returns empty when the path does not resolve.
std::string RealPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// The hidraw node names in node-number order.
std::vector<std::string> ListNodesByWalk(const std::string& classDir) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(classDir.c_str());
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir)) {
        if (IsHidrawName(e->d_name)) names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    // Shorter names sort first and equal lengths sort as text, which gives numeric order: hidraw2
    // comes before hidraw10, which plain string order would reverse.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

// On the real system udev's own list of hidraw devices.
bool ListNodesByUdev(std::vector<std::string>& names) {
    udev* u = udev_new();
    // Returns false only when udev or its enumeration cannot be created or scanned, which makes
    // the caller fall back to the directory walk. A successful scan with no nodes returns true
    // with an empty list.
    if (u == nullptr) return false;
    udev_enumerate* en = udev_enumerate_new(u);
    bool ok = en != nullptr && udev_enumerate_add_match_subsystem(en, "hidraw") >= 0 &&
              udev_enumerate_scan_devices(en) >= 0;
    if (ok) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en)) {
            const std::string syspath = udev_list_entry_get_name(entry);
            // The node name is the last component of the device's sys path; names that fail
            // IsHidrawName are dropped.
            const std::string name = syspath.substr(syspath.find_last_of('/') + 1);
            if (IsHidrawName(name)) names.push_back(name);
        }
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
    }
    if (en != nullptr) udev_enumerate_unref(en);
    udev_unref(u);
    return ok;
}

// The parts of a hidraw path: "/dev/hidraw3" and the ids after "#".
struct SplitPath {
    std::string nodeName;
    HidPathIds ids;
};

std::string PathSuffix(const NodeInfo& info, uint16_t collection) {
    char ids[64];
    // All numbers are written as lower-case hex, and the "&mi" part appears only when a USB
    // interface parent was found. Example: vendor 0x1234, product 0x0001, interface 2 and
    // collection 3 give "#vid_1234&pid_0001&mi_02&col03".
    std::snprintf(ids, sizeof ids, "#vid_%04x&pid_%04x", info.vendorId, info.productId);
    std::string suffix = ids;
    if (info.hasInterface) {
        std::snprintf(ids, sizeof ids, "&mi_%02x", info.interfaceNumber);
        suffix += ids;
    }
    if (collection != 0) {
        std::snprintf(ids, sizeof ids, "&col%02x", collection);
        suffix += ids;
    }
    return suffix;
}

// Collection numbers of an interface as the paths write them: none for a
// single collection, 1..n otherwise.
std::vector<uint16_t> PathCollections(const NodeInfo& info) {
    // n is at least 1 for every node ReadNodeInfo accepted, because the parser refuses descriptors
    // without a top-level collection. Example: three collections give {1,2,3}, and one collection
    // gives {0}, which means no "&col" part.
    const size_t n = info.parsed.collections.size();
    if (n == 1) return {0};
    std::vector<uint16_t> out;
    for (size_t i = 1; i <= n; ++i)
        out.push_back(uint16_t(i));
    return out;
}

// Owns the device fd, which is -1 when Open was asked for neither reading nor writing, and an
// eventfd that serves as the abort flag; the destructor closes both. Every wait polls the two
// descriptors together.
class HidrawNode : public IHidNode {
  public:
    HidrawNode(int fd, int abortFd, HidNodeIdentity identity, HidCollectionInfo collection,
               bool usesReportIds)
        : fd_(fd),
          abortFd_(abortFd),
          identity_(std::move(identity)),
          collection_(std::move(collection)),
          usesReportIds_(usesReportIds) {}

    ~HidrawNode() override {
        if (fd_ >= 0) ::close(fd_);
        ::close(abortFd_);
    }

    const HidNodeIdentity& Identity() const override { return identity_; }

    IoResult Read(uint8_t* buf, size_t len, size_t& got, int timeoutMs) override;
    IoResult Write(const uint8_t* buf, size_t len, size_t& put, int timeoutMs) override;
    bool SetOutputReport(const uint8_t* buf, size_t len) override;

    void Abort() override {
        const uint64_t one = 1;
        // Adds 1 to the eventfd counter. The counter stays readable until ClearAbort, so every
        // wait returns Aborted until then.
        ssize_t r = ::write(abortFd_, &one, sizeof one);
        (void)r;
    }
    void ClearAbort() override {
        uint64_t value = 0;
        // Reading an eventfd returns and zeroes its whole counter, so one read clears any number
        // of Abort calls. On a counter that is already 0, the read fails with EAGAIN, and that is
        // ignored.
        ssize_t r = ::read(abortFd_, &value, sizeof value);  // non-blocking: drains
        (void)r;
    }

  private:
    // Waits until fd_ is ready for `events`. Ok, Timeout, Aborted or Error.
    IoResult WaitReady(short events, std::chrono::steady_clock::time_point deadline, bool limited);
    bool Aborted() const {
        // A zero-timeout poll tests the abort flag without consuming it.
        pollfd p{abortFd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    }

    int fd_;
    int abortFd_;
    HidNodeIdentity identity_;
    HidCollectionInfo collection_;
    bool usesReportIds_;
};

// The remaining time is recomputed on each pass, so retries after EINTR do not stretch the
// deadline, and a deadline already past turns into a single non-blocking check. When limited is
// false, -1 makes poll wait without end. The abort fd is checked first, so an abort wins even when
// the device is ready too.
IoResult HidrawNode::WaitReady(short events, std::chrono::steady_clock::time_point deadline,
                               bool limited) {
    for (;;) {
        int waitMs = -1;
        if (limited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            waitMs = int(std::max<int64_t>(0, left.count()));
        }
        pollfd fds[2] = {{abortFd_, POLLIN, 0}, {fd_, events, 0}};
        const int r = ::poll(fds, 2, waitMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            return IoResult::Error;
        }
        if (fds[0].revents & POLLIN) return IoResult::Aborted;
        if (fds[1].revents & events) return IoResult::Ok;
        // An error or hangup, such as an unplugged node, is reported only when the wanted event is
        // not also set, so data still pending is read first.
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) return IoResult::Error;
        if (r == 0) return IoResult::Timeout;
    }
}

IoResult HidrawNode::Read(uint8_t* buf, size_t len, size_t& got, int timeoutMs) {
    got = 0;
    if (fd_ < 0 || buf == nullptr || len == 0) return IoResult::Error;
    const bool limited = timeoutMs >= 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    // One byte larger than the largest report, so that without report IDs the data can start at
    // offset 1 behind a synthetic ID byte of 0.
    uint8_t report[kMaxReportBytes + 1];
    for (;;) {
        const IoResult ready = WaitReady(POLLIN, deadline, limited);
        if (ready != IoResult::Ok) return ready;
        // Without report IDs the node gives the data only; byte 0 is then 0.
        uint8_t* dst = usesReportIds_ ? report : report + 1;
        const size_t room = usesReportIds_ ? sizeof report : sizeof report - 1;
        const ssize_t n = ::read(fd_, dst, room);
        // EAGAIN means poll reported readiness but no report was left to read; the loop then waits
        // again against the same deadline.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return IoResult::Error;  // unplugged (or the node closed)
        size_t size = size_t(n);
        if (!usesReportIds_) {
            report[0] = 0;
            ++size;
        }
        // Other collections' reports arrive on the same node: skip them.
        if (!collection_.HasReportId(report[0])) continue;
        // A report longer than len is cut to len bytes, and got is the copied count. Example: a
        // node without IDs delivering 8 bytes gives size 9 with byte 0 set to 0, so a 64-byte buf
        // receives 9 bytes.
        got = std::min(len, size);
        std::memcpy(buf, report, got);
        return IoResult::Ok;
    }
}

IoResult HidrawNode::Write(const uint8_t* buf, size_t len, size_t& put, int timeoutMs) {
    put = 0;
    if (fd_ < 0 || buf == nullptr || len == 0) return IoResult::Error;
    const bool limited = timeoutMs >= 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    for (;;) {
        const IoResult ready = WaitReady(POLLOUT, deadline, limited);
        if (ready != IoResult::Ok) return ready;
        // buf is written unchanged, report ID byte included.
        const ssize_t n = ::write(fd_, buf, len);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) return IoResult::Error;
        put = size_t(n);
        // A short write returns Error, while put still tells how many bytes went out.
        return size_t(n) == len ? IoResult::Ok : IoResult::Error;
    }
}

bool HidrawNode::SetOutputReport(const uint8_t* buf, size_t len) {
    if (fd_ < 0 || buf == nullptr || len == 0 || len > kMaxReportBytes || Aborted()) return false;
    // The ioctl takes a writable buffer, so a copy is passed instead of the const buf.
    std::vector<uint8_t> copy(buf, buf + len);
    if (::ioctl(fd_, HIDIOCSOUTPUT(len), copy.data()) >= 0) return true;
    // Only "request unknown" errors fall through to the write below; any other error is final.
    if (errno != ENOTTY && errno != EINVAL) return false;
    // Older kernels (and non-hidraw nodes) have no output-report request:
    // a plain write sends the same output report.
    return ::write(fd_, buf, len) == ssize_t(len);
}

}  // namespace

CHidrawBus::CHidrawBus(HidrawRoots roots) : roots_(std::move(roots)) {
    // Trailing slashes are trimmed so that joins such as root + "/class/hidraw" give single
    // slashes and a "/sys/" root still equals "/sys" in Enumerate. A root of just "/" is kept.
    while (roots_.sysfsRoot.size() > 1 && roots_.sysfsRoot.back() == '/')
        roots_.sysfsRoot.pop_back();
    while (roots_.devRoot.size() > 1 && roots_.devRoot.back() == '/')
        roots_.devRoot.pop_back();
}

CHidrawBus::~CHidrawBus() = default;

namespace {

std::string ClassDir(const HidrawRoots& roots) {
    return roots.sysfsRoot + "/class/hidraw";
}

// Reads everything the bus needs about one node; false when the node is
// gone or its details are unreadable (it is then left out of the scan).
bool ReadNodeInfo(const HidrawRoots& roots, const std::string& name, NodeInfo& info) {
    // info is reset first, so a failure partway through leaves no details of an earlier node.
    info = NodeInfo{};
    info.name = name;
    // The class entry's device link leads to the HID device directory that holds uevent and
    // report_descriptor.
    const std::string hidDir = RealPath(ClassDir(roots) + "/" + name + "/device");
    if (hidDir.empty()) return false;
    if (!ReadHidId(hidDir + "/uevent", info.vendorId, info.productId)) return false;
    std::string bytes;
    // A descriptor longer than kMaxDescriptorBytes fails here, before parsing.
    if (!ReadSmallFile(hidDir + "/report_descriptor", bytes, kMaxDescriptorBytes)) return false;
    info.descriptor.assign(bytes.begin(), bytes.end());
    std::string why;
    if (!ParseReportDescriptor(info.descriptor.data(), info.descriptor.size(), info.parsed, &why)) {
        platform::DebugOutF("hidraw: %s: unusable report descriptor (%s)", name.c_str(),
                            why.c_str());
        return false;
    }
    // hid device -> usb_interface (bInterfaceNumber) -> usb_device (bcdDevice).
    const std::string interfaceDir = Parent(hidDir);
    // A missing bInterfaceNumber, as under a non-USB parent, is not an error: the node just gets
    // no "&mi" part and version 0. A failed bcdDevice read is ignored as well.
    if (ReadHexFile(interfaceDir + "/bInterfaceNumber", info.interfaceNumber)) {
        info.hasInterface = true;
        ReadHexFile(Parent(interfaceDir) + "/bcdDevice", info.version);
    }
    return true;
}

// Splits "/dev/hidraw3#vid_...&col04"; false when it is not a path of this bus.
bool SplitHidrawPath(const HidrawRoots& roots, const std::string& path, SplitPath& out) {
    const size_t hash = path.find('#');
    // A path without "#" is refused here, although NodeName accepts a bare node path.
    if (hash == std::string::npos) return false;
    const std::string node = path.substr(0, hash);
    const std::string prefix = roots.devRoot + "/";
    if (node.rfind(prefix, 0) != 0) return false;
    out.nodeName = node.substr(prefix.size());
    if (!IsHidrawName(out.nodeName)) return false;
    const std::string suffix = path.substr(hash);
    // The ids are kept as parsed; CollectionOfPath and Present compare them with the node.
    out.ids = ParseHidPathIds(suffix);
    return true;
}

// The collection a path names, checked against what the node is now (a node
// name is reused when another device is plugged in).
const HidCollectionInfo* CollectionOfPath(const NodeInfo& info, const SplitPath& split,
                                          const std::string& path) {
    const uint16_t col = split.ids.collectionNumber;
    const size_t n = info.parsed.collections.size();
    // Collection 0 (no "&col") and "&col01" both map to index 0, and any number beyond the node's
    // collections fails.
    const size_t index = col == 0 ? 0 : size_t(col) - 1;
    if (index >= n) return nullptr;
    // The suffix is rebuilt from the node's current details and must match exactly, case included.
    // This turns away a reused node name with another device or interface. Example: for a node
    // with one collection, "&col01" rebuilds without "&col" and fails.
    const std::string expected = PathSuffix(info, n == 1 ? 0 : col);
    if (path.compare(path.find('#'), std::string::npos, expected) != 0) return nullptr;
    return &info.parsed.collections[index];
}

}  // namespace

bool CHidrawBus::Enumerate(std::vector<std::string>& paths) {
    std::vector<std::string> names;
    // udev is asked only when the root is exactly "/sys"; any other root is always walked.
    const bool realSystem = roots_.sysfsRoot == "/sys";
    if (!realSystem || !ListNodesByUdev(names)) names = ListNodesByWalk(ClassDir(roots_));
    // Paths are appended without clearing. The result is always true, and nodes that vanish or are
    // unreadable are simply skipped.
    for (const std::string& name : names) {
        NodeInfo info;
        if (!ReadNodeInfo(roots_, name, info)) continue;  // unplugged meanwhile, or unreadable
        const std::string node = roots_.devRoot + "/" + name;
        for (uint16_t col : PathCollections(info))
            paths.push_back(node + PathSuffix(info, col));
    }
    return true;
}

std::unique_ptr<IHidNode> CHidrawBus::Open(const std::string& path, bool wantRead, bool wantWrite,
                                           int* errnoOut) {
    if (errnoOut) *errnoOut = 0;
    auto fail = [&](int err) -> std::unique_ptr<IHidNode> {
        if (errnoOut) *errnoOut = err;
        return nullptr;
    };
    SplitPath split;
    NodeInfo info;
    // The node's sysfs details are read again at open time, not taken from an earlier Enumerate.
    if (!SplitHidrawPath(roots_, path, split) || !ReadNodeInfo(roots_, split.nodeName, info)) {
        return fail(ENOENT);
    }
    const HidCollectionInfo* collection = CollectionOfPath(info, split, path);
    if (collection == nullptr) return fail(ENOENT);

    int fd = -1;
    // With neither read nor write, no device file is opened. The node still carries identity and
    // descriptor, and its I/O calls return Error or false.
    if (wantRead || wantWrite) {
        const int access = wantRead && wantWrite ? O_RDWR : (wantRead ? O_RDONLY : O_WRONLY);
        fd = ::open((roots_.devRoot + "/" + split.nodeName).c_str(),
                    access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return fail(errno);
    }
    // The counter starts at 0, which means not aborted.
    const int abortFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (abortFd < 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return fail(err);
    }
    HidNodeIdentity identity;
    identity.vendorId = info.vendorId;
    identity.productId = info.productId;
    identity.version = info.version;
    identity.reportDescriptor = info.descriptor;
    // The collection is copied into the node, so the node outlives info.
    return std::make_unique<HidrawNode>(fd, abortFd, std::move(identity), *collection,
                                        info.parsed.usesReportIds);
}

std::string CHidrawBus::NodeName(const std::string& path) const {
    // Without "#", find returns npos and substr keeps the whole string, so a bare
    // "<devRoot>/hidrawN" works too.
    const std::string node = path.substr(0, path.find('#'));
    const std::string prefix = roots_.devRoot + "/";
    if (node.rfind(prefix, 0) != 0) return {};
    const std::string name = node.substr(prefix.size());
    return IsHidrawName(name) ? name : std::string();
}

bool CHidrawBus::ReadReportDescriptor(const std::string& nodeName,
                                      std::vector<uint8_t>& out) const {
    out.clear();
    if (!IsHidrawName(nodeName)) return false;
    // The bytes are read without parsing, so this also returns descriptors the parser rejects.
    const std::string hidDir = RealPath(ClassDir(roots_) + "/" + nodeName + "/device");
    std::string bytes;
    if (hidDir.empty() || !ReadSmallFile(hidDir + "/report_descriptor", bytes, kMaxDescriptorBytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool CHidrawBus::Present(const std::string& path) {
    SplitPath split;
    if (!SplitHidrawPath(roots_, path, split)) return false;
    // Both the device file and the class entry must exist, and the node's HID_ID must still match
    // the path's vendor and product. Interface and collection are not rechecked here, unlike in
    // Open.
    if (!Exists(roots_.devRoot + "/" + split.nodeName)) return false;
    if (!Exists(ClassDir(roots_) + "/" + split.nodeName)) return false;
    // The node must still belong to the same product.
    uint16_t vendor = 0, product = 0;
    const std::string hidDir = RealPath(ClassDir(roots_) + "/" + split.nodeName + "/device");
    return !hidDir.empty() && ReadHidId(hidDir + "/uevent", vendor, product) &&
           vendor == split.ids.vendorId && product == split.ids.productId;
}

std::shared_ptr<IHidBus> MakeHidrawBus() {
    HidrawRoots roots;
    // A variable that is set but empty keeps the default root.
    if (const char* sys = std::getenv("BROMMELIVANTOS_HIDRAW_SYSFS"); sys && *sys)
        roots.sysfsRoot = sys;
    if (const char* dev = std::getenv("BROMMELIVANTOS_HIDRAW_DEV"); dev && *dev)
        roots.devRoot = dev;
    return MakeHidrawBus(std::move(roots));
}

std::shared_ptr<IHidBus> MakeHidrawBus(HidrawRoots roots) {
    return std::make_shared<CHidrawBus>(std::move(roots));
}

}  // namespace hid
