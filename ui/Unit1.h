// Unit1: the main window, TForm1. Its first page converts an amount between
// two currencies of the catalogue, its second says where the maker is found.
#pragma once

#include <memory>
#include <string>

#include "platform/vcl/button.h"
#include "platform/vcl/combo_box.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/form.h"
#include "platform/vcl/group_box.h"
#include "platform/vcl/label.h"
#include "platform/vcl/memo.h"
#include "platform/vcl/page_control.h"
#include "platform/vcl/status_bar.h"
#include "platform/vcl/tab_sheet.h"
#include "settings.h"

// The program identifier and the display title; empty until FormCreate.
extern std::u16string SoftName;
extern std::u16string SoftTitle;

class TForm1 : public vcl::TForm {
  public:
    TForm1();

    std::unique_ptr<vcl::TStatusBar> StatusBar1;
    std::unique_ptr<vcl::TButton> Button1;
    std::unique_ptr<vcl::TButton> Button2;
    std::unique_ptr<vcl::TPageControl> PageControl1;
    std::unique_ptr<vcl::TTabSheet> TabSheet1;
    std::unique_ptr<vcl::TTabSheet> TabSheet2;
    std::unique_ptr<vcl::TLabel> Label1;
    std::unique_ptr<vcl::TGroupBox> GroupBox2;
    std::unique_ptr<vcl::TComboBox> toCurrency;
    std::unique_ptr<vcl::TEdit> Edit_SoftVer;
    std::unique_ptr<vcl::TButton> Button3;
    std::unique_ptr<vcl::TMemo> Memo1;
    std::unique_ptr<vcl::TButton> Button4;
    std::unique_ptr<vcl::TButton> Button5;
    std::unique_ptr<vcl::TComboBox> fromCurrency;
    std::unique_ptr<vcl::TEdit> JinEr;

    void FormCreate(vcl::TObject* Sender);
    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
    void toCurrencyKeyPress(vcl::TObject* Sender, char16_t& Key);
    void Button4Click(vcl::TObject* Sender);
    void Button5Click(vcl::TObject* Sender);
    void Button3Click(vcl::TObject* Sender);

    // The host the convert and probe commands ask. The program keeps the
    // build's setting; tests point it at a peer of their own.
    std::u16string ServiceHost = ConversionServiceHost;

    // The shell call of the update command, ShellExecuteW's. The program
    // keeps the system's; tests put a recorder of the same signature in its place.
    using TShellExecute = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static HINSTANCE WINAPI OpenWithSystemShell(HWND parent, LPCWSTR verb, LPCWSTR file,
                                                LPCWSTR parameters, LPCWSTR directory, INT show);
    TShellExecute OpenWithShell = OpenWithSystemShell;

  private:
    void CreateWindowComponents();
    void CreateConversionPage();
    void CreateAboutPage();
};

extern TForm1* Form1;
