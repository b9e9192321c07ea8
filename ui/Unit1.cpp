// Unit1: the handlers of the main window's commands.
#include "ui/Unit1.h"

#include <windows.h>
// Declared over the types of windows.h.
#include <shellapi.h>

#include <string>

#include "conversion/conversion_query.h"
#include "conversion/service_exchange.h"
#include "platform/vcl/win_text.h"

using namespace vcl;

std::u16string SoftName;
std::u16string SoftTitle;
TForm1* Form1 = nullptr;

void TForm1::FormCreate(TObject*) {
    SoftName = u"Quorrel";
    SoftTitle = u"Vantelle";
    SetCaption(SoftTitle + Edit_SoftVer->Text());
    PageControl1->Pages(0).SetCaption(SoftTitle);
}

// The shell is loaded on the first update command: linked into the program
// it would be loaded, with all it brings, at every start-up, which needs none of it.
HINSTANCE WINAPI TForm1::OpenWithSystemShell(HWND parent, LPCWSTR verb, LPCWSTR file,
                                             LPCWSTR parameters, LPCWSTR directory, INT show) {
    static const auto shellExecute = [] {
        HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shell != nullptr ? reinterpret_cast<TShellExecute>(reinterpret_cast<void*>(
                                      GetProcAddress(shell, "ShellExecuteW")))
                                : nullptr;
    }();
    if (shellExecute == nullptr) {
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    }
    return shellExecute(parent, verb, file, parameters, directory, show);
}

void TForm1::Button1Click(TObject*) {
    Close();
}

// The update command: the maker's update page, told which program and version ask.
void TForm1::Button2Click(TObject*) {
    const std::u16string address =
        u"http://" + std::u16string(UpdatePageHost) + u"/?qq=" + SoftName + Edit_SoftVer->Text();
    OpenWithShell(Handle(), nullptr, ToWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The target list takes no character of its own but these; its selection can
// then only be changed by picking, never by typing.
void TForm1::toCurrencyKeyPress(TObject*, char16_t& Key) {
    const bool passes = Key == 8 || Key == 13 || Key == u'.' || (Key >= u'0' && Key <= u'9');
    if (!passes) {
        Key = 0;
    }
}

void TForm1::Button4Click(TObject*) {
    Memo1->Lines.Clear();
}

void TForm1::Button5Click(TObject*) {
    conversion::SendProbeRequest(ServiceHost);
}

void TForm1::Button3Click(TObject*) {
    const auto outcome = conversion::QueryConversion(fromCurrency->Text(), toCurrency->Text(),
                                                     JinEr->Text(), ServiceHost);
    if (!outcome) {
        return;
    }
    StatusBar1->Panels(0).SetText(outcome->DateText);
    Memo1->Lines.Add(outcome->ResultText);
    Memo1->Lines.Add(conversion::kResultSeparator);
}
