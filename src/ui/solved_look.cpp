// The green look of the solved value box, kept readable through a change of theme. It paints
// only: what a screen reader is told of the solved box is the spoken window's.

#include "ui/solved_look.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

const QColor kLime(0, 255, 0);
// WCAG's least contrast for normal text.
constexpr double kReadableContrast = 4.5;

// WCAG relative luminance of an sRGB colour.
double Luminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The look of one box, kept with it so that a change of theme is followed: the theme's text
// colour on the green may become unreadable, and an ordinary box must show the new colours.
class SolvedLook final : public QObject {
 public:
  static constexpr QLatin1StringView kName{"SolvedLook"};

  explicit SolvedLook(QLineEdit* box) : QObject(box), box_(box) {
    setObjectName(kName);
    box->installEventFilter(this);
  }

  void Show(bool solved) {
    solved_ = solved;
    Apply();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (solved_ && !applying_ &&
        (event->type() == QEvent::ApplicationPaletteChange ||
         event->type() == QEvent::PaletteChange)) {
      Apply();
    }
    return false;
  }

 private:
  void Apply() {
    applying_ = true;
    if (solved_) {
      const QPalette theme = QApplication::palette(box_);
      QPalette look = box_->palette();
      for (QPalette::ColorGroup group :
           {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor themeText = theme.color(group, QPalette::Text);
        look.setColor(group, QPalette::Base, kLime);
        look.setColor(group, QPalette::Text,
                      Contrast(themeText, kLime) >= kReadableContrast ? themeText : Qt::black);
      }
      box_->setPalette(look);
    } else if (box_->testAttribute(Qt::WA_SetPalette)) {
      // A palette that sets no colour of its own: the box takes the theme's, now and later.
      box_->setPalette(QPalette());
    }
    box_->repaint();
    applying_ = false;
  }

  QLineEdit* box_;
  bool solved_ = false;
  bool applying_ = false;
};

}  // namespace

void ShowSolved(QLineEdit* box, bool solved) {
  // Found by name: the box has other children, and SolvedLook has no meta-object of its own.
  auto* look = static_cast<SolvedLook*>(
      box->findChild<QObject*>(SolvedLook::kName, Qt::FindDirectChildrenOnly));
  if (!look) look = new SolvedLook(box);
  look->Show(solved);
}
