#pragma once

#include <QDialog>

#include <functional>
#include <list>

#include "platform/forms/Form.h"

namespace vcl {

/// The window of one form. The form holds the state: what the user does is passed to its controls, and after
/// every change the widgets are made to match them. Each widget has its control's name as its object name.
class TFormWindow : public QDialog {
 public:
  TFormWindow(TForm& form, QWidget* parent);
  ~TFormWindow() override;

  /// Modally, until the form has a modal result or the window is closed.
  void Run();

  /// Passes a gesture of the user to the form. Signals that only echo an update are dropped.
  void Perform(const std::function<void()>& gesture);

  /// None for a control that is not in this window.
  QWidget* WidgetOf(const TControl* control);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TView {
    TLink<TControl> Control;
    QWidget* Widget = nullptr;  ///< Owned by its parent widget.
    std::function<void()> Update;
  };

  void Update();
  void UpdateFrame();
  void AddViews(const TWinControl& parent);
  void UpdateView(TView& view);
  void FollowFocus(const QWidget* focused);
  /// From layout units, by the size of the window's font.
  QPoint ToPixels(int x, int y) const;

  TForm& FForm;
  std::list<TView> FViews;
  QSizeF FUnit;
  bool FUpdating = false;
  QMetaObject::Connection FFocusWatch;
};

}  // namespace vcl
