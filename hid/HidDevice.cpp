/*
 * Opens one HID collection through the active bus and describes it. Open stores the path and
 * options, and Reopen closes any previous node, opens a new one and runs Identify. Identify parses
 * the node's report descriptor, picks the collection named by the path's "&col" number, and fills
 * the caps, one zeroed report buffer per type and one item table per type. Read, write and output
 * transfers run without the lock between BeginTransfer and EndTransfer. CloseLocked aborts the
 * node and waits until no transfer is left. UnpackInputReport decodes an input report into the
 * input items under the lock.
 */
#include "hid/HidDevice.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>

#include "hid/Catalog.h"

namespace hid {

namespace {

// The order in which Identify fills the buffer and item table of each report type.
constexpr ReportType kTypes[kReportTypeCount] = {ReportType::Input, ReportType::Output,
                                                 ReportType::Feature};

// The item table of one report type: one button item per button capability,
// then one value item per value usage.
std::vector<HidDataItem> BuildItems(const HidCollectionInfo& c, ReportType type) {
    // For example, a value capability over usages 0x30..0x32 gives three value items, for 0x30,
    // 0x31 and 0x32.
    std::vector<HidDataItem> items;
    for (const HidCapability& cap : c.caps) {
        if (cap.type != type || !cap.isButton) continue;
        HidDataItem item;
        item.isButtonData = true;
        item.usagePage = cap.usagePage;
        item.reportId = cap.reportId;
        item.usageMin = cap.usageMin;
        item.usageMax = cap.usageMax;
        item.maxUsageLength = MaxUsageListLength(c, type, cap.usagePage);
        // The buffer is sized here so that DecodeButtons can refill it in place on every report.
        item.usages.assign(item.maxUsageLength, 0);
        items.push_back(std::move(item));
    }
    for (const HidCapability& cap : c.caps) {
        if (cap.type != type || cap.isButton) continue;
        for (uint32_t i = 0; i < cap.UsageCount(); ++i) {
            HidDataItem item;
            item.usagePage = cap.usagePage;
            item.reportId = cap.reportId;
            item.usage = uint16_t(cap.usageMin + i);
            items.push_back(std::move(item));
        }
    }
    return items;
}

void DecodeButtons(const HidCollectionInfo& c, HidDataItem& item, const uint8_t* report,
                   size_t len) {
    // GetUsages reports the pressed usages of the whole page, so usages outside this item's range
    // are skipped. For example, with range 1..5, three slots and usages {2,7,4} on, the result is
    // {2,4,0}.
    std::vector<uint16_t> on;
    item.status = GetUsages(c, ReportType::Input, item.usagePage, report, len, on);
    // The buffer is zeroed on every report, so released buttons drop out and the unused slots end
    // the list.
    item.usages.assign(item.maxUsageLength, 0);
    size_t n = 0;
    for (uint16_t u : on) {
        if (u < item.usageMin || u > item.usageMax) continue;
        if (n == item.usages.size()) break;
        item.usages[n++] = u;
    }
}

bool DecodeValue(const HidCollectionInfo& c, HidDataItem& item, const uint8_t* report, size_t len) {
    // If reading the raw value fails, the item and the rest of the unpack are abandoned. The
    // status of the scaled read is stored but does not change the result.
    item.status =
        GetUsageValue(c, ReportType::Input, item.usagePage, item.usage, report, len, item.value);
    if (item.status != kHidStatusSuccess) return false;
    item.status = GetScaledUsageValue(c, ReportType::Input, item.usagePage, item.usage, report, len,
                                      item.scaledValue);
    return true;
}

}  // namespace

struct CHidDevice::Impl {
    // The enumerated paths and the NextPath cursor. They are kept apart from the open node and
    // survive Close.
    std::vector<std::string> pathList;
    size_t pathCursor = 0;

    OpenOptions options;
    std::string path;
    int lastOpenError = 0;

    // The open node and the transfers running on it. Close and Reopen abort
    // the node and wait for running transfers to leave before releasing
    // anything, so no transfer outlives the buffers it writes into.
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::shared_ptr<IHidBus> bus;
    std::shared_ptr<IHidNode> node;
    // The number of transfers between BeginTransfer and EndTransfer. It only changes under the
    // mutex.
    int busy = 0;

    HidAttributes attributes;
    HidCaps caps;
    unsigned interfaceNumber = 0;
    unsigned collectionNumber = 0;
    HidCollectionInfo collection;
    std::vector<uint8_t> reports[kReportTypeCount];
    std::vector<HidDataItem> items[kReportTypeCount];

    // Caller holds the lock.
    void CloseLocked(std::unique_lock<std::mutex>& lock) {
        // Abort comes before the wait, so transfers on the node are asked to stop instead of being
        // waited out.
        if (node) node->Abort();
        // The wait releases the mutex while blocked, which lets EndTransfer take it to decrement
        // busy.
        idle.wait(lock, [this] { return busy == 0; });
        node.reset();
        bus.reset();
        attributes = HidAttributes{};
        caps = HidCaps{};
        interfaceNumber = collectionNumber = 0;
        collection = HidCollectionInfo{};
        for (auto& r : reports)
            r.clear();
        for (auto& t : items)
            t.clear();
    }

    bool Identify();

    // Takes the node for one transfer; nullptr when closed.
    std::shared_ptr<IHidNode> BeginTransfer() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!node) return nullptr;
        ++busy;
        return node;
    }
    void EndTransfer() {
        std::lock_guard<std::mutex> lock(mutex);
        --busy;
        idle.notify_all();
    }
};

bool CHidDevice::Impl::Identify() {
    // Called from Reopen with the lock held and the node set.
    const HidNodeIdentity& id = node->Identity();
    ParsedDescriptor parsed;
    if (!ParseReportDescriptor(id.reportDescriptor.data(), id.reportDescriptor.size(), parsed)) {
        return false;
    }
    const HidPathIds ids = ParseHidPathIds(path);
    // A path without "&col" selects the first collection, and "&col02" selects index 1. A number
    // past the parsed collections fails the open.
    const size_t index = ids.collectionNumber == 0 ? 0 : size_t(ids.collectionNumber) - 1;
    if (index >= parsed.collections.size()) return false;
    collection = std::move(parsed.collections[index]);

    attributes = HidAttributes{id.vendorId, id.productId, id.version};
    caps.usagePage = collection.usagePage;
    caps.usage = collection.usage;
    caps.inputReportByteLength = collection.ReportBytes(ReportType::Input);
    caps.outputReportByteLength = collection.ReportBytes(ReportType::Output);
    caps.featureReportByteLength = collection.ReportBytes(ReportType::Feature);
    caps.numberInputButtonCaps = uint16_t(collection.CountCaps(ReportType::Input, true));
    caps.numberInputValueCaps = uint16_t(collection.CountCaps(ReportType::Input, false));
    caps.numberOutputButtonCaps = uint16_t(collection.CountCaps(ReportType::Output, true));
    caps.numberOutputValueCaps = uint16_t(collection.CountCaps(ReportType::Output, false));
    caps.numberFeatureButtonCaps = uint16_t(collection.CountCaps(ReportType::Feature, true));
    caps.numberFeatureValueCaps = uint16_t(collection.CountCaps(ReportType::Feature, false));
    for (ReportType t : kTypes) {
        // Each report buffer is zero-filled to the collection's byte length for that type.
        reports[size_t(t)].assign(collection.ReportBytes(t), 0);
        items[size_t(t)] = BuildItems(collection, t);
    }
    interfaceNumber = ids.interfaceNumber;
    collectionNumber = ids.collectionNumber;
    return true;
}

CHidDevice::CHidDevice() : d_(std::make_unique<Impl>()) {}

CHidDevice::~CHidDevice() {
    // Close waits for running transfers before the Impl and its buffers are destroyed.
    Close();
    FreePathList();
}

bool CHidDevice::EnumerateInterfaces() {
    std::vector<std::string> paths;
    // When enumeration fails, the previous list and cursor are left as they were.
    if (!ActiveBusShared()->Enumerate(paths)) return false;
    d_->pathList = std::move(paths);
    d_->pathCursor = 0;
    return true;
}

const std::string* CHidDevice::NextPath() {
    if (d_->pathCursor >= d_->pathList.size()) return nullptr;
    // The pointer stays valid until the next EnumerateInterfaces or FreePathList, both of which
    // replace the list.
    return &d_->pathList[d_->pathCursor++];
}

void CHidDevice::FreePathList() {
    d_->pathList.clear();
    // Releases the list's storage as well as emptying it.
    d_->pathList.shrink_to_fit();
    d_->pathCursor = 0;
}

size_t CHidDevice::PathCount() const {
    return d_->pathList.size();
}

bool CHidDevice::Open(const std::string& path, const OpenOptions& options) {
    {
        // The previous node is closed before the path and options change. The lock is released
        // before Reopen, which takes the same non-recursive mutex itself.
        std::unique_lock<std::mutex> lock(d_->mutex);
        d_->CloseLocked(lock);
        d_->options = options;
        d_->path = path;
    }
    return Reopen();
}

bool CHidDevice::Reopen() {
    std::unique_lock<std::mutex> lock(d_->mutex);
    d_->CloseLocked(lock);
    // Cleared here and set again on each failure path below, so it describes only the last
    // attempt.
    d_->lastOpenError = 0;
    if (d_->path.empty()) {
        d_->lastOpenError = ENOENT;
        return false;
    }
    // hidraw has no share modes and every transfer can time out, so the
    // exclusive-write and overlapped flags need nothing from the bus.
    std::shared_ptr<IHidBus> bus = ActiveBusShared();
    int err = 0;
    std::unique_ptr<IHidNode> node = bus->Open(d_->path, d_->options.read, d_->options.write, &err);
    if (!node) {
        // A bus that fails without an error code still leaves a non-zero LastOpenError.
        d_->lastOpenError = err != 0 ? err : ENODEV;
        return false;
    }
    // The bus is kept alongside the node, so the shared bus object lives as long as the open node.
    d_->bus = std::move(bus);
    d_->node = std::move(node);
    if (!d_->Identify()) {
        // A node whose descriptor cannot be parsed, or whose collection is missing, is closed
        // again and reported as EPROTO.
        d_->CloseLocked(lock);
        d_->lastOpenError = EPROTO;
        return false;
    }
    return true;
}

void CHidDevice::Close() {
    std::unique_lock<std::mutex> lock(d_->mutex);
    d_->CloseLocked(lock);
}

bool CHidDevice::IsOpen() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->node != nullptr;
}

int CHidDevice::LastOpenError() const {
    return d_->lastOpenError;
}

bool CHidDevice::ReadReport(uint8_t* buffer, size_t length, size_t* bytesRead, int timeoutMs) {
    // The count is zeroed first, so callers see 0 after any failure.
    if (bytesRead) *bytesRead = 0;
    if (buffer == nullptr || length == 0) return false;
    std::shared_ptr<IHidNode> node = d_->BeginTransfer();
    if (!node) return false;
    size_t got = 0;
    const IoResult r = node->Read(buffer, length, got, timeoutMs);
    // EndTransfer runs before the result is checked, so busy is decremented on every path after a
    // successful BeginTransfer.
    d_->EndTransfer();
    if (r != IoResult::Ok) return false;
    if (bytesRead) *bytesRead = got;
    return true;
}

bool CHidDevice::WriteReport(const uint8_t* buffer, size_t length, size_t* bytesWritten,
                             int timeoutMs) {
    if (bytesWritten) *bytesWritten = 0;
    if (buffer == nullptr || length == 0) return false;
    std::shared_ptr<IHidNode> node = d_->BeginTransfer();
    if (!node) return false;
    size_t put = 0;
    const IoResult r = node->Write(buffer, length, put, timeoutMs);
    d_->EndTransfer();
    if (r != IoResult::Ok) return false;
    if (bytesWritten) *bytesWritten = put;
    return true;
}

bool CHidDevice::SetOutputReport(const uint8_t* buffer, size_t length) {
    if (buffer == nullptr || length == 0) return false;
    std::shared_ptr<IHidNode> node = d_->BeginTransfer();
    if (!node) return false;
    // Uses the same transfer guard as ReadReport, so Close waits for this call too.
    const bool ok = node->SetOutputReport(buffer, length);
    d_->EndTransfer();
    return ok;
}

bool CHidDevice::UnpackInputReport(const uint8_t* report, size_t reportLength) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    // Holding the mutex for the whole decode keeps Close from clearing the items or the collection
    // midway.
    if (!d_->node || report == nullptr || reportLength == 0) return false;
    for (HidDataItem& item : d_->items[size_t(ReportType::Input)]) {
        // The first byte is taken as the report ID. Items of other reports keep their earlier
        // values and flags.
        if (item.reportId != report[0]) continue;
        if (item.isButtonData) {
            DecodeButtons(d_->collection, item, report, reportLength);
        } else if (!DecodeValue(d_->collection, item, report, reportLength)) {
            // The loop stops at the first value item that fails. Items decoded before it keep
            // their new values and isDataSet.
            return false;
        }
        item.isDataSet = true;
    }
    return true;
}

bool CHidDevice::IsPresent(const std::string& path) {
    // Static: it asks the active bus and needs no open node.
    return ActiveBusShared()->Present(path);
}

const std::string& CHidDevice::Path() const {
    return d_->path;
}
const HidAttributes& CHidDevice::Attributes() const {
    return d_->attributes;
}
const HidCaps& CHidDevice::Caps() const {
    return d_->caps;
}
unsigned CHidDevice::InterfaceNumber() const {
    return d_->interfaceNumber;
}
unsigned CHidDevice::CollectionNumber() const {
    return d_->collectionNumber;
}
std::vector<uint8_t>& CHidDevice::InputReport() {
    // A mutable buffer sized by Identify for the input report. Close clears it, so a held
    // reference then sees it empty.
    return d_->reports[size_t(ReportType::Input)];
}
const std::vector<HidDataItem>& CHidDevice::InputItems() const {
    return d_->items[size_t(ReportType::Input)];
}
const std::vector<HidDataItem>& CHidDevice::OutputItems() const {
    return d_->items[size_t(ReportType::Output)];
}
const std::vector<HidDataItem>& CHidDevice::FeatureItems() const {
    return d_->items[size_t(ReportType::Feature)];
}

}  // namespace hid
