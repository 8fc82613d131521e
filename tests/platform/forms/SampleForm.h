/*
 * Supplies the form that the form and display tests share. The base constructor builds the
 * controls from the layout text, the reference members then look them up by name, and the
 * constructor body attaches handlers that append to Events. The tests compare Events as a whole,
 * so a new handler here can change their expected lists.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/forms/InputControls.h"
#include "platform/forms/StaticControls.h"

namespace test {

/// A form with one control of each interactive kind, which notes their events.
class SampleForm : public vcl::TForm {
 public:
  SampleForm() : TForm(kLayout) {
    Name.OnChange = Note("change");
    Name.OnExit = Note("exit");
    Secret.OnEnter = Note("enter");
    Colour.OnChange = Note("colour");
    Sizes.OnClick = Note("size");
    Urgent.OnClick = Note("urgent");
    Aside.OnClick = Note("aside");
    Link.OnClick = Note("link");
    OnClose = Note("close");
  }

  std::vector<std::string> Events;

  // These references are bound after the base class has read the layout, and they do not own the
  // controls: one that is removed from the form leaves its reference unusable.
  vcl::TGroupBox& Group = Named<vcl::TGroupBox>("Group");
  vcl::TEdit& Name = Named<vcl::TEdit>("Name");
  vcl::TEdit& Secret = Named<vcl::TEdit>("Secret");
  vcl::TButton& Aside = Named<vcl::TButton>("Aside");
  vcl::TComboBox& Colour = Named<vcl::TComboBox>("Colour");
  vcl::TListBox& Sizes = Named<vcl::TListBox>("Sizes");
  vcl::TCheckBox& Urgent = Named<vcl::TCheckBox>("Urgent");
  vcl::TLabel& Link = Named<vcl::TLabel>("Link");
  vcl::TPanel& Buttons = Named<vcl::TPanel>("Buttons");
  vcl::TButton& Ok = Named<vcl::TButton>("Ok");
  vcl::TButton& Cancel = Named<vcl::TButton>("Cancel");

 private:
  // The handler keeps the form's address and the bare pointer to the text, so the form must stay
  // where it is and the text must outlive it, as a literal does.
  vcl::TNotifyEvent Note(const char* event) {
    return [this, event](TObject*) { Events.emplace_back(event); };
  }

  // Tests rely on these numbers and on the order of the objects, which is the tab order. Buttons,
  // for example, is 30 high at the bottom of 240, so its top is 210. The label's FocusControl
  // names Secret before that edit appears in the text.
  static constexpr std::string_view kLayout = R"(
    object Sample: TForm
      Caption = 'Sample'  ClientWidth = 200  ClientHeight = 240  BorderStyle = bsDialog
      object Group: TGroupBox  Width = 200  Height = 90
        object Name: TEdit  Left = 60  Top = 5  Width = 100  Height = 21  end
        object TLabel  Top = 30  Width = 50  Height = 21  Caption = '&Secret'  FocusControl = Secret  end
        object Secret: TEdit  Left = 60  Top = 30  Width = 100  Height = 21  PasswordChar = '*'  end
        object Aside: TButton  Top = 60  Width = 75  Height = 25  Caption = '&Aside'  TabStop = False  end
      end
      object Colour: TComboBox  Top = 95  Width = 90  Height = 21  Items.Strings = ('red' 'green')  end
      object Sizes: TListBox  Left = 100  Top = 95  Width = 90  Height = 70  Items.Strings = ('S' 'M' 'L')  end
      object Urgent: TCheckBox  Top = 125  Width = 90  Height = 21  Caption = '&Urgent'  end
      object Link: TLabel  Top = 150  Width = 90  Height = 21  Caption = '<b>a&b</b>'  end
      object Buttons: TPanel  Align = alBottom  Height = 30
        object Ok: TButton  Width = 75  Height = 25  Default = True  ModalResult = mrOk  end
        object Cancel: TButton  Left = 80  Width = 75  Height = 25  Cancel = True  ModalResult = mrCancel  end
      end
    end)";
};

}  // namespace test
