#include "platform/qt/FormWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include "platform/qt/ControlViews.h"
#include "platform/qt/Display.h"
#include "platform/rtl/Scope.h"

namespace vcl {
namespace {

QSizeF LayoutUnit(const QFontMetricsF& font) {
  constexpr double kUnitsPerLetter = 6;
  constexpr double kUnitsPerLine = 13;
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  return {font.horizontalAdvance(letters) / static_cast<double>(letters.size()) / kUnitsPerLetter,
          font.lineSpacing() / kUnitsPerLine};
}

}  // namespace

TFormWindow::TFormWindow(TForm& form, QWidget* parent)
    : QDialog(parent), FForm(form), FUnit(LayoutUnit(QFontMetricsF(font()))) {
  setObjectName(ToQt(form.GetName()));
  setWindowFlag(Qt::WindowStaysOnTopHint, form.GetFormStyle() == fsStayOnTop);
  FFocusWatch =
      connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) { FollowFocus(now); });
  FForm.OnInvalidate = [this] { Update(); };
}

TFormWindow::~TFormWindow() {
  FForm.OnInvalidate = nullptr;
  // The widgets outlive this part of the object, and signal while they go.
  disconnect(FFocusWatch);
  for (const TView& view : FViews) view.Widget->blockSignals(true);
}

void TFormWindow::Run() {
  Update();
  if (FForm.GetPosition() == poScreenCenter) move(screen()->availableGeometry().center() - rect().center());
  exec();
}

void TFormWindow::Perform(const std::function<void()>& gesture) {
  if (FUpdating) return;
  Guarded(gesture);
  // Also when nothing changed: the widget has run ahead of a control that may have refused.
  Guarded([this] { Update(); });
}

QWidget* TFormWindow::WidgetOf(const TControl* control) {
  if (control == &FForm) return this;
  for (const TView& view : FViews)
    if (control && view.Control.Get() == control) return view.Widget;
  return nullptr;
}

void TFormWindow::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel))
    Perform([this] { FForm.Escape(); });
  else
    QDialog::keyPressEvent(event);
}

void TFormWindow::resizeEvent(QResizeEvent* event) {
  if (!event->spontaneous() || FForm.GetBorderStyle() == bsDialog) return;
  const QSize pixels = event->size();
  Perform([&] {
    const ScopedValue bothAtOnce(FUpdating, true);
    FForm.SetClientWidth(qRound(pixels.width() / FUnit.width()));
    FForm.SetClientHeight(qRound(pixels.height() / FUnit.height()));
  });
}

void TFormWindow::Update() {
  if (FUpdating) return;
  const ScopedValue updating(FUpdating, true);
  if (FForm.GetModalResult() != mrNone) return hide();

  UpdateFrame();
  AddViews(FForm);
  for (TView& view : FViews) UpdateView(view);

  QWidget* previous = nullptr;
  for (const TFocusControl* control : FForm.GetTabOrderList()) {
    QWidget* widget = WidgetOf(control);
    widget->setFocusPolicy(control->GetTabStop() ? Qt::StrongFocus : Qt::ClickFocus);
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }
  if (QWidget* active = WidgetOf(FForm.GetActiveControl()); active && active != focusWidget())
    active->setFocus(Qt::TabFocusReason);
}

void TFormWindow::UpdateFrame() {
  setWindowTitle(ToQt(FForm.GetCaption()));
  const QPoint corner = ToPixels(FForm.GetClientWidth(), FForm.GetClientHeight());
  if (FForm.GetBorderStyle() == bsDialog)
    setFixedSize(corner.x(), corner.y());
  else
    resize(corner.x(), corner.y());
}

void TFormWindow::AddViews(const TWinControl& parent) {
  for (TControl* control : parent.GetControls()) {
    if (!WidgetOf(control)) {
      TControlView made = MakeView(*control, *this);
      made.Widget->setObjectName(ToQt(control->GetName()));
      TView& view = FViews.emplace_back();
      view.Control = control;
      view.Widget = made.Widget;
      view.Update = std::move(made.Update);
    }
    if (const auto* container = dynamic_cast<const TWinControl*>(control)) AddViews(*container);
  }
}

void TFormWindow::UpdateView(TView& view) {
  QWidget& widget = *view.Widget;
  if (!view.Control || view.Control->GetParentForm() != &FForm) return widget.hide();
  const TControl& control = *view.Control;

  if (QWidget* parent = WidgetOf(control.GetParent()); parent != widget.parentWidget())
    widget.setParent(parent);
  const QPoint place = ToPixels(control.GetLeft(), control.GetTop());
  const QPoint extent = ToPixels(control.GetWidth(), control.GetHeight());
  widget.setGeometry(place.x(), place.y(), extent.x(), extent.y());
  if (control.GetCursor() == crHandPoint)
    widget.setCursor(Qt::PointingHandCursor);
  else if (widget.cursor().shape() == Qt::PointingHandCursor)
    widget.unsetCursor();
  view.Update();
  widget.setEnabled(control.GetEnabled());
  widget.setVisible(control.GetVisible());
}

void TFormWindow::FollowFocus(const QWidget* focused) {
  for (const TView& view : FViews)
    if (auto* control = dynamic_cast<TFocusControl*>(view.Control.Get()); control && view.Widget == focused)
      return Perform([control] { control->SetFocus(); });
}

QPoint TFormWindow::ToPixels(int x, int y) const {
  return {qRound(x * FUnit.width()), qRound(y * FUnit.height())};
}

}  // namespace vcl
