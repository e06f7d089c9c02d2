/*
 * Publishes a tray icon on the given D-Bus connection as a status-notifier item and follows the
 * watcher service that collects such items. The streaming operators give the pixmap and tooltip
 * structs their D-Bus layout, and the adaptor answers the host's property reads and method calls
 * from the item's fields. The item registers its object and a per-item service name and watches
 * both watcher names. When a watcher appears, the item asks it to register the item, then reads
 * whether a host is present. The item counts as shown only when the watcher accepted it and a host
 * exists, and SetShown reports each change through onShown_.
 */
#include "ui/StatusNotifier.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QtEndian>
#include <atomic>

#include "platform/Debug.h"

// Fields are written in this order and read back in the same order by operator>>; together they
// set the struct's D-Bus signature, so the two must match.
QDBusArgument& operator<<(QDBusArgument& arg, const ui::SniPixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ui::SniPixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}

// Icon name, pixmaps, title and text form the four-field tooltip struct, and the reader below
// mirrors that order.
QDBusArgument& operator<<(QDBusArgument& arg, const ui::SniToolTip& t) {
    arg.beginStructure();
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ui::SniToolTip& t) {
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

namespace ui {

namespace {

// The watcher's names: the one most desktops run, and the neutral one.
constexpr const char* kWatcherNames[] = {"org.kde.StatusNotifierWatcher",
                                         "org.freedesktop.StatusNotifierWatcher"};
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";

QString WatcherInterface(const QString& watcher) {
    return watcher;  // each watcher's interface carries its bus name
}

// The static local runs the registrations once per process. They must be in place before these
// types are marshalled, so the item constructor calls this first.
void RegisterTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)done;
}

}  // namespace

// Renders the icon at six fixed sizes and skips any size whose image comes back null. Each pixel
// is read as a host-order 32-bit ARGB value and stored big-endian, so its bytes run alpha, red,
// green, blue on any machine.
SniPixmaps SniPixmapsOf(const QIcon& icon) {
    SniPixmaps out;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QImage image =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        SniPixmap p{image.width(), image.height(), {}};
        // Four bytes per pixel; a 16 by 16 image needs 1024 bytes.
        p.argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto* dst = reinterpret_cast<uint32_t*>(p.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *dst++ = qToBigEndian(line[x]);
        }
        out.push_back(std::move(p));
    }
    return out;
}

// ---- adaptor ---------------------------------------------------------------

CStatusNotifierAdaptor::CStatusNotifierAdaptor(CStatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), item_(item) {
    // Signals are not relayed from the item automatically; SetToolTip emits NewToolTip itself.
    setAutoRelaySignals(false);
}

QString CStatusNotifierAdaptor::Id() const {
    return item_->Id();
}

QString CStatusNotifierAdaptor::Title() const {
    return item_->Title();
}

SniPixmaps CStatusNotifierAdaptor::IconPixmap() const {
    return item_->Pixmaps();
}

SniToolTip CStatusNotifierAdaptor::ToolTip() const {
    // Only the title field carries text: the item's tooltip text goes there, while the icon name,
    // pixmaps and body stay empty.
    return {QString(), {}, item_->ToolTipText(), QString()};
}

// Click coordinates are ignored; each of the three methods maps to one Click value for the item's
// handler.
void CStatusNotifierAdaptor::Activate(int, int) {
    item_->OnClick(CStatusNotifierItem::Click::Primary);
}

void CStatusNotifierAdaptor::SecondaryActivate(int, int) {
    item_->OnClick(CStatusNotifierItem::Click::Secondary);
}

void CStatusNotifierAdaptor::ContextMenu(int, int) {
    item_->OnClick(CStatusNotifierItem::Click::Context);
}

// Scrolling on the icon is accepted and ignored.
void CStatusNotifierAdaptor::Scroll(int, const QString&) {}

// ---- item ------------------------------------------------------------------

CStatusNotifierItem::CStatusNotifierItem(QDBusConnection bus, const QIcon& icon, const QString& id,
                                         const QString& title, ClickHandler onClick)
    : bus_(std::move(bus)),
      id_(id),
      title_(title),
      toolTip_(title),
      pixmaps_(SniPixmapsOf(icon)),
      onClick_(std::move(onClick)) {
    RegisterTypes();
    // Without a connection nothing is registered or watched, and the destructor returns early for
    // the same reason.
    if (!bus_.isConnected()) return;
    // The process id and a counter give each item its own service name, even with several items in
    // one process.
    static std::atomic<int> counter{0};
    service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(++counter);
    adaptor_ = new CStatusNotifierAdaptor(this);
    objectRegistered_ = bus_.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors);
    // If the object or the name cannot be registered, the connection's unique name is used as the
    // service; the destructor then skips unregistering it.
    if (!objectRegistered_ || !bus_.registerService(service_)) {
        platform::DebugOut("tray: the status-notifier item could not be put on the bus");
        service_ = bus_.baseService();
    }
    watch_ = std::make_unique<QDBusServiceWatcher>();
    watch_->setConnection(bus_);
    for (const char* name : kWatcherNames)
        watch_->addWatchedService(name);
    connect(watch_.get(), &QDBusServiceWatcher::serviceRegistered, this,
            [this](const QString& name) { OnWatcherUp(name); });
    connect(watch_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& name) { OnWatcherDown(name); });
    // A watcher that is already running raises no serviceRegistered, so the current names are
    // checked once here, and the first registered name is used.
    QDBusConnectionInterface* names = bus_.interface();
    for (const char* name : kWatcherNames) {
        if (names && names->isServiceRegistered(name)) {
            OnWatcherUp(name);
            break;
        }
    }
}

CStatusNotifierItem::~CStatusNotifierItem() {
    if (!bus_.isConnected()) return;
    // The signal connections made in OnWatcherUp are removed before the item's names leave the
    // bus.
    if (!watcher_.isEmpty()) {
        bus_.disconnect(watcher_, kWatcherPath, WatcherInterface(watcher_),
                        "StatusNotifierHostRegistered", this, SLOT(OnHostRegistered()));
        bus_.disconnect(watcher_, kWatcherPath, WatcherInterface(watcher_),
                        "StatusNotifierHostUnregistered", this, SLOT(OnHostUnregistered()));
    }
    if (service_ != bus_.baseService()) bus_.unregisterService(service_);
    if (objectRegistered_) bus_.unregisterObject(kItemPath);
}

void CStatusNotifierItem::SetToolTip(const QString& text) {
    toolTip_ = text;
    if (adaptor_) emit adaptor_->NewToolTip();
}

void CStatusNotifierItem::OnWatcherUp(const QString& watcher) {
    // A second watcher that appears while one is followed is ignored; OnWatcherDown looks for it
    // when the first one leaves.
    if (!watcher_.isEmpty()) return;  // one watcher at a time
    watcher_ = watcher;
    bus_.connect(watcher_, kWatcherPath, WatcherInterface(watcher_), "StatusNotifierHostRegistered",
                 this, SLOT(OnHostRegistered()));
    bus_.connect(watcher_, kWatcherPath, WatcherInterface(watcher_),
                 "StatusNotifierHostUnregistered", this, SLOT(OnHostUnregistered()));
    RegisterWith(watcher_);
}

void CStatusNotifierItem::OnWatcherDown(const QString& watcher) {
    // Only the followed watcher's departure matters; all state tied to it is reset and the item is
    // hidden.
    if (watcher != watcher_) return;
    bus_.disconnect(watcher_, kWatcherPath, WatcherInterface(watcher_),
                    "StatusNotifierHostRegistered", this, SLOT(OnHostRegistered()));
    bus_.disconnect(watcher_, kWatcherPath, WatcherInterface(watcher_),
                    "StatusNotifierHostUnregistered", this, SLOT(OnHostUnregistered()));
    watcher_.clear();
    accepted_ = false;
    hostRegistered_ = false;
    SetShown(false);
    // Another watcher may be running under the other name.
    if (QDBusConnectionInterface* names = bus_.interface())
        for (const char* name : kWatcherNames)
            if (name != watcher && names->isServiceRegistered(name)) {
                OnWatcherUp(name);
                break;
            }
}

// The call is asynchronous. The reply handler drops the result if the followed watcher changed in
// the meantime, and on success goes on to read the host flag.
void CStatusNotifierItem::RegisterWith(const QString& watcher) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcher, kWatcherPath, WatcherInterface(watcher), "RegisterStatusNotifierItem");
    call << service_;
    // The pending watcher is parented to the item and deleted after its reply arrives.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, watcher](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (watcher != watcher_) return;
                accepted_ = !w->isError();
                if (!accepted_) {
                    platform::DebugOutF("tray: the watcher refused the item (%s)",
                                        w->error().message().toStdString().c_str());
                    return;
                }
                ReadHostRegistered(watcher);
            });
}

void CStatusNotifierItem::ReadHostRegistered(const QString& watcher) {
    // Reads the IsStatusNotifierHostRegistered property through the standard Properties interface,
    // also asynchronously and with the same check for a changed watcher.
    QDBusMessage get = QDBusMessage::createMethodCall(watcher, kWatcherPath,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << WatcherInterface(watcher) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, watcher](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (watcher != watcher_) return;
                QDBusPendingReply<QDBusVariant> reply = *w;
                // A watcher that cannot tell is trusted to have a host.
                hostRegistered_ = reply.isError() || reply.value().variant().toBool();
                SetShown(accepted_ && hostRegistered_);
            });
}

void CStatusNotifierItem::OnHostRegistered() {
    hostRegistered_ = true;
    // Shown only if the watcher has already accepted the item; otherwise the registration reply
    // decides.
    SetShown(accepted_);
}

void CStatusNotifierItem::OnHostUnregistered() {
    // Other hosts may remain: ask again.
    if (!watcher_.isEmpty()) ReadHostRegistered(watcher_);
}

void CStatusNotifierItem::SetShown(bool shown) {
    // Repeated states are dropped, so onShown_ hears only changes.
    if (shown == shown_) return;
    shown_ = shown;
    platform::DebugOutF("tray: status-notifier item %s", shown ? "shown" : "not shown");
    if (onShown_) onShown_(shown);
}

}  // namespace ui
