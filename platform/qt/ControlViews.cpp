#include "platform/qt/ControlViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <limits>

#include "platform/forms/InputControls.h"
#include "platform/forms/StaticControls.h"
#include "platform/qt/Display.h"
#include "platform/qt/FormWindow.h"

namespace vcl {
namespace {

void SetColor(QWidget& widget, QPalette::ColorRole role, TColor color) {
  static constexpr Qt::GlobalColor kColors[] = {Qt::transparent, Qt::black, Qt::darkGray, Qt::darkBlue,
                                                Qt::white};
  QPalette palette;
  if (color != clDefault) palette.setColor(role, kColors[color]);
  widget.setPalette(palette);
}

/// Refills `widget` only when the lines are no longer those `shown`, as that loses its scroll position.
void ShowLines(TListControl& list, auto& widget, QStringList& shown) {
  QStringList lines;
  for (const std::string& line : list.GetItems().GetLines()) lines << ToQt(line);
  if (lines == shown) return;
  shown = std::move(lines);
  widget.clear();
  widget.addItems(shown);
}

class TClickableLabel : public QLabel {
 public:
  TClickableLabel(QWidget& parent, std::function<void()> onClick)
      : QLabel(&parent), FOnClick(std::move(onClick)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) FOnClick();
  }

 private:
  std::function<void()> FOnClick;
};

/// Keeps an Enter key that has opened a line from the form's default button.
class TOpeningList : public QListWidget {
 public:
  using QListWidget::QListWidget;

  bool Opened = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    Opened = false;
    QListWidget::keyPressEvent(event);
    if (Opened) event->accept();
  }
};

class TBottomLine : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(0, height() - 1, width(), 1, palette().mid());
  }
};

TControlView ViewOf(TLabel& label, TFormWindow& window) {
  auto* widget = new TClickableLabel(window, [&] { window.Perform([&] { label.Click(); }); });
  widget->setTextFormat(Qt::PlainText);
  return {widget, [widget, &label, &window] {
            QFont font = window.font();
            font.setBold(label.GetFontStyle().Contains(fsBold));
            font.setUnderline(label.GetFontStyle().Contains(fsUnderline));
            font.setPointSizeF(font.pointSizeF() * label.GetFontScale() / 100);
            widget->setFont(font);
            SetColor(*widget, QPalette::WindowText, label.GetFontColor());
            widget->setWordWrap(label.GetWordWrap());
            widget->setAlignment(Qt::AlignLeft | (label.GetWordWrap() ? Qt::AlignTop : Qt::AlignVCenter));
            widget->setText(ToQt(label.GetCaption()));
            if (QWidget* buddy = window.WidgetOf(label.GetFocusControl()); buddy != widget->buddy())
              widget->setBuddy(buddy);
          }};
}

TControlView ViewOf(TImage& image, TFormWindow& window) {
  auto* widget = new TClickableLabel(window, [&] { window.Perform([&] { image.Click(); }); });
  widget->setAlignment(Qt::AlignCenter);
  return {widget, [widget, &image] {
            const TGraphic* graphic = image.GetPicture().GetGraphic();
            const QImage picture = graphic ? QImage::fromData(Utf8Of(graphic->GetBytes())) : QImage();
            if (picture.isNull()) return widget->clear();
            QPixmap pixmap = QPixmap::fromImage(picture.scaled(
                widget->size() * widget->devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(widget->devicePixelRatio());
            widget->setPixmap(pixmap);
          }};
}

TControlView ViewOf(TBevel&, TFormWindow& window) {
  return {new TBottomLine(&window), [] {}};
}

TControlView ViewOf(TGroupBox& group, TFormWindow& window) {
  auto* widget = new QGroupBox(&window);
  return {widget, [widget, &group] { widget->setTitle(ToQt(group.GetCaption())); }};
}

TControlView ViewOf(TPanel& panel, TFormWindow& window) {
  auto* widget = new QFrame(&window);
  return {widget, [widget, &panel] {
            widget->setFrameShape(panel.GetBorderStyle() == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
            widget->setAutoFillBackground(panel.GetColor() != clDefault);
            SetColor(*widget, QPalette::Window, panel.GetColor());
          }};
}

TControlView ViewOf(TEdit& edit, TFormWindow& window) {
  auto* widget = new QLineEdit(&window);
  widget->setMaxLength(std::numeric_limits<int>::max());
  QObject::connect(widget, &QLineEdit::textEdited,
                   [&](const QString& text) { window.Perform([&] { edit.Type(text.toStdString()); }); });
  return {widget, [widget, &edit, mask = QString()]() mutable {
            if (const QString wanted = ToQt(edit.GetPasswordChar()); wanted != mask) {
              mask = wanted;
              widget->setEchoMode(mask.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
              if (!mask.isEmpty())
                widget->setStyleSheet(
                    QString("QLineEdit { lineedit-password-character: %1 }").arg(+mask[0].unicode()));
            }
            if (const QString text = ToQt(edit.GetText()); text != widget->text()) widget->setText(text);
          }};
}

TControlView ViewOf(TButton& button, TFormWindow& window) {
  auto* widget = new QPushButton(&window);
  QObject::connect(widget, &QPushButton::clicked, [&] { window.Perform([&] { button.Click(); }); });
  return {widget, [widget, &button, isDefault = false]() mutable {
            widget->setText(ToQt(button.GetCaption()));
            // Only on a change, as Qt lends the role to whichever button has the focus.
            if (isDefault != button.GetDefault()) widget->setDefault(isDefault = button.GetDefault());
          }};
}

TControlView ViewOf(TCheckBox& box, TFormWindow& window) {
  auto* widget = new QCheckBox(&window);
  QObject::connect(widget, &QCheckBox::clicked, [&] { window.Perform([&] { box.Click(); }); });
  return {widget, [widget, &box] {
            widget->setText(ToQt(box.GetCaption()));
            widget->setChecked(box.GetChecked());
          }};
}

TControlView ViewOf(TListBox& list, TFormWindow& window) {
  auto* widget = new TOpeningList(&window);
  // The selection, not the current row: Qt gives a list a current row when it merely gets the focus. A click
  // below the last line, or a toggling one, clears Qt's selection but not the control's, and the update that
  // follows every gesture shows that again.
  QObject::connect(widget, &QListWidget::itemSelectionChanged, [widget, &list, &window] {
    const auto selected = widget->selectedItems();
    window.Perform([&] {
      if (!selected.isEmpty()) list.Select(widget->row(selected.first()));
    });
  });
  QObject::connect(widget, &QListWidget::activated, [widget, &list, &window](const QModelIndex& line) {
    window.Perform([&] { widget->Opened = list.Open(line.row()); });
  });
  return {widget, [widget, &list, shown = QStringList()]() mutable {
            ShowLines(list, *widget, shown);
            if (list.GetItemIndex() < 0)
              widget->clearSelection();
            else if (QListWidgetItem* item = widget->item(list.GetItemIndex()); !item->isSelected())
              widget->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
          }};
}

TControlView ViewOf(TComboBox& list, TFormWindow& window) {
  auto* widget = new QComboBox(&window);
  widget->setMaxVisibleItems(16);
  QObject::connect(widget, &QComboBox::activated,
                   [&](int index) { window.Perform([&] { list.Select(index); }); });
  return {widget, [widget, &list, shown = QStringList()]() mutable {
            ShowLines(list, *widget, shown);
            widget->setCurrentIndex(list.GetItemIndex());
          }};
}

template <class Kind, class... Others>
TControlView ViewOfFirstFitting(TControl& control, TFormWindow& window) {
  if (auto* typed = dynamic_cast<Kind*>(&control)) return ViewOf(*typed, window);
  if constexpr (sizeof...(Others) > 0)
    return ViewOfFirstFitting<Others...>(control, window);
  else
    return {new QWidget(&window), [] {}};
}

}  // namespace

TControlView MakeView(TControl& control, TFormWindow& window) {
  return ViewOfFirstFitting<TLabel, TImage, TBevel, TGroupBox, TPanel, TEdit, TButton, TCheckBox, TListBox,
                            TComboBox>(control, window);
}

}  // namespace vcl
