// The value box as a screen reader is given it: one of the accessible interfaces of the spoken
// window.

#include "ui/spoken_box.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QStringList>
#include <QVariant>

namespace {

// A value box as a screen reader sees it, as Qt's own line-edit interface shows it but for two
// things. The text has no attributes, so it is one attribute run from its start to its end: Qt's
// interface reports an empty run at each offset, and a screen reader that joins the runs to find
// where a line ends (Orca) then reads every box without its last character, and a box of one
// character as empty. And a box with more than one label is read with the first as its name and
// the others after its value, in its description ("% Per Year"), since a screen reader reads
// one label only.
class SpokenBox final : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit SpokenBox(QLineEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (Box()->isReadOnly()) {
      state.readOnly = true;
    } else {
      state.editable = true;
    }
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Value:
        return Box()->text();
      case QAccessible::Description: {
        QStringList said;
        const auto labels = relations(QAccessible::Label);
        for (qsizetype i = 1; i < labels.size(); ++i) {
          said.append(labels[i].first->text(QAccessible::Name));
        }
        if (!widget()->accessibleDescription().isEmpty()) {
          said.append(widget()->accessibleDescription());
        }
        return said.join(QLatin1String(", "));
      }
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  void setText(QAccessible::Text kind, const QString& text) override {
    if (kind == QAccessible::Value) {
      Box()->setText(text);
    } else {
      QAccessibleWidget::setText(kind, text);
    }
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Box()->hasSelectedText()) return;
    *startOffset = Box()->selectionStart();
    *endOffset = Box()->selectionEnd();
  }
  int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) Box()->deselect();
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0) Box()->setSelection(startOffset, endOffset - startOffset);
  }
  int cursorPosition() const override { return Box()->cursorPosition(); }
  void setCursorPosition(int position) override { Box()->setCursorPosition(position); }
  QString text(int startOffset, int endOffset) const override {
    if (startOffset > endOffset) return {};
    return Box()->text().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return int(Box()->text().size()); }

  // Measured from the caret, the one place in the text the box tells.
  QRect characterRect(int offset) const override {
    const QString text = Box()->text();
    if (offset < 0 || offset >= text.size()) return {};
    const QFontMetrics metrics = Box()->fontMetrics();
    const QRect caret = Box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int left = caret.x() + metrics.horizontalAdvance(text.left(offset)) -
                     metrics.horizontalAdvance(text.left(Box()->cursorPosition()));
    const QRect place(left, caret.y(), metrics.horizontalAdvance(text.mid(offset, 1)),
                      caret.height());
    return {Box()->mapToGlobal(place.topLeft()), place.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    Box()->setCursorPosition(endIndex);
    Box()->setCursorPosition(startIndex);
  }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

  void deleteText(int startOffset, int endOffset) override {
    Box()->setText(Box()->text().remove(startOffset, endOffset - startOffset));
  }
  void insertText(int offset, const QString& text) override {
    Box()->setText(Box()->text().insert(offset, text));
  }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    Box()->setText(Box()->text().replace(startOffset, endOffset - startOffset, text));
  }

 private:
  QLineEdit* Box() const { return static_cast<QLineEdit*>(widget()); }
};

}  // namespace

QAccessibleInterface* SpokenBoxInterface(QLineEdit* box) {
  return new SpokenBox(box);
}
