#pragma once
// Our item for the desktop's status-notifier host, the tray of most Linux
// desktops: an object on the session bus with the item interface, registered
// with the status-notifier watcher whenever one is there. The watcher may
// start after us, leave and come back (a panel restart): the item follows it.
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace ui {

// One picture of the icon: ARGB32 pixels in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

SniPixmaps SniPixmapsOf(const QIcon& icon);

class CStatusNotifierItem;

// The item interface as the host reads it.
class CStatusNotifierAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ IconName)
    Q_PROPERTY(ui::SniPixmaps IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ Empty)
    Q_PROPERTY(ui::SniPixmaps OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ Empty)
    Q_PROPERTY(ui::SniPixmaps AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ Empty)
    Q_PROPERTY(QString IconThemePath READ Empty)
    Q_PROPERTY(ui::SniToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)

  public:
    explicit CStatusNotifierAdaptor(CStatusNotifierItem* item);

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const;
    QString Title() const;
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString IconName() const { return {}; }
    SniPixmaps IconPixmap() const;
    QString Empty() const { return {}; }
    SniPixmaps NoPixmaps() const { return {}; }
    SniToolTip ToolTip() const;
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const { return QDBusObjectPath("/NO_DBUSMENU"); }

  public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

  signals:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

  private:
    CStatusNotifierItem* item_;
};

class CStatusNotifierItem : public QObject {
    Q_OBJECT
  public:
    enum class Click { Primary, Secondary, Context };
    using ClickHandler = std::function<void(Click)>;
    using ShownHandler = std::function<void(bool shown)>;

    // The item's own well-known name is "org.kde.StatusNotifierItem-PID-N".
    CStatusNotifierItem(QDBusConnection bus, const QIcon& icon, const QString& id,
                        const QString& title, ClickHandler onClick);
    ~CStatusNotifierItem() override;

    // A host shows the item now: a watcher took our registration and says a
    // host is registered with it.
    bool IsShown() const { return shown_; }
    void SetShownHandler(ShownHandler handler) { onShown_ = std::move(handler); }
    void SetToolTip(const QString& text);
    QString ServiceName() const { return service_; }

    // Read by the adaptor.
    const QString& Id() const { return id_; }
    const QString& Title() const { return title_; }
    const SniPixmaps& Pixmaps() const { return pixmaps_; }
    const QString& ToolTipText() const { return toolTip_; }
    void OnClick(Click click) {
        if (onClick_) onClick_(click);
    }

  private:
    void OnWatcherUp(const QString& watcher);
    void OnWatcherDown(const QString& watcher);
    void RegisterWith(const QString& watcher);
    void ReadHostRegistered(const QString& watcher);
    void SetShown(bool shown);
    Q_SLOT void OnHostRegistered();
    Q_SLOT void OnHostUnregistered();

    QDBusConnection bus_;
    QString service_;
    QString id_;
    QString title_;
    QString toolTip_;
    SniPixmaps pixmaps_;
    ClickHandler onClick_;
    ShownHandler onShown_;
    CStatusNotifierAdaptor* adaptor_ = nullptr;
    std::unique_ptr<QDBusServiceWatcher> watch_;
    QString watcher_;  // the watcher that holds our registration
    bool accepted_ = false;
    bool hostRegistered_ = false;
    bool shown_ = false;
    bool objectRegistered_ = false;
};

}  // namespace ui

Q_DECLARE_METATYPE(ui::SniPixmap)
Q_DECLARE_METATYPE(ui::SniToolTip)

QDBusArgument& operator<<(QDBusArgument& arg, const ui::SniPixmap& p);
const QDBusArgument& operator>>(const QDBusArgument& arg, ui::SniPixmap& p);
QDBusArgument& operator<<(QDBusArgument& arg, const ui::SniToolTip& t);
const QDBusArgument& operator>>(const QDBusArgument& arg, ui::SniToolTip& t);
