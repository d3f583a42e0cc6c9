// How the spoken window's announcements reach the screen reader, for the Qt the program is built
// with.

#include "ui/spoken_announcement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QVariant>
#include <QWidget>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

// Orca 48 (with Qt 6.8) reads no window's description when the window comes up. Orca 43 (with
// Qt 6.4) reads it, and an announcement there would say it twice.
bool DescriptionReadAtStart() {
  return false;
}

void SendAnnouncement(QWidget* window, const QString& text) {
  QAccessibleAnnouncementEvent said(window, text);
  said.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
  QAccessible::updateAccessibility(&said);
}

QAccessibleInterface* NoticeInterface(QObject*) {
  return nullptr;
}

#else

namespace {

// Where Qt has no announcement to send (before 6.8), a notification that is shown, which Orca
// reads out whatever has the focus, after what it is saying. It is never put on the screen: the
// window does not count it among its children, and it has no place.
constexpr QLatin1StringView kNoticeName{"SpokenNotice"};
constexpr const char* kNoticeText = "spokenText";

class SpokenNotice final : public QAccessibleObject {
 public:
  using QAccessibleObject::QAccessibleObject;

  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? object()->property(kNoticeText).toString() : QString();
  }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

}  // namespace

bool DescriptionReadAtStart() {
  return true;
}

void SendAnnouncement(QWidget* window, const QString& text) {
  auto* notice = window->findChild<QObject*>(kNoticeName, Qt::FindDirectChildrenOnly);
  if (!notice) {
    notice = new QObject(window);
    notice->setObjectName(kNoticeName);
  }
  notice->setProperty(kNoticeText, text);
  QAccessibleEvent shown(notice, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

QAccessibleInterface* NoticeInterface(QObject* object) {
  return object->objectName() == kNoticeName ? new SpokenNotice(object) : nullptr;
}

#endif
