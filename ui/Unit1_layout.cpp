// The layout of TForm1 as the form designer would store it: every component
// with its place, size, content and settings, created in the designer's order.
#include <windows.h>

#include "conversion/currency_catalogue.h"
#include "ui/Unit1.h"
#include "version.h"

using namespace vcl;

namespace {

// Set on the form by the constructor; Memo1 later changes only its own height and colour.
constexpr char16_t kWindowTypeface[] = u"微软雅黑";
// Handed through SetImeName to Edit_SoftVer, both currency lists, JinEr and Memo1.
constexpr char16_t kPreferredInputMethod[] = u"中文(简体) - 百度输入法";

// selected indexes kCurrencyCatalogue in the order the entries are added, so the default indices
// must stay below the catalogue's length.
void FillWithCatalogue(TComboBox& list, size_t selected) {
    for (std::u16string_view entry : conversion::kCurrencyCatalogue) {
        list.Items.Add(entry);
    }
    list.SetItemIndex(static_cast<int>(selected));
}

}  // namespace

// The components are built before OnCreate is bound and DoCreate runs, so FormCreate can read
// Edit_SoftVer's text and caption page 0.
TForm1::TForm1() {
    Font.SetName(kWindowTypeface);
    // A negative height asks for a character height of 13 pixels, as in a Windows LOGFONT.
    Font.SetHeight(-13);
    Font.SetCharset(ANSI_CHARSET);
    Font.SetColor(clWindowText);
    SetColor(clBtnFace);
    SetClientSize(463, 397);
    CreateWindowComponents();
    OnCreate = Bind(this, &TForm1::FormCreate);
    DoCreate();
}

void TForm1::CreateWindowComponents() {
    StatusBar1 = std::make_unique<TStatusBar>(this);
    // 378 + 19 = 397, the client height, so the bar fills the bottom edge.
    StatusBar1->SetBounds({0, 378, 463, 19});
    StatusBar1->SetAlign(TAlign::alBottom);
    StatusBar1->AddPanel().SetWidth(50);
    StatusBar1->SetTabOrder(0);

    Button1 = std::make_unique<TButton>(this);
    Button1->SetBounds({370, 347, 75, 25});
    Button1->SetCaption(u"退出");
    Button1->SetTabOrder(1);
    Button1->OnClick = Bind(this, &TForm1::Button1Click);

    Button2 = std::make_unique<TButton>(this);
    Button2->SetBounds({277, 347, 75, 25});
    Button2->SetCaption(u"软件更新");
    Button2->SetTabOrder(2);
    Button2->OnClick = Bind(this, &TForm1::Button2Click);

    PageControl1 = std::make_unique<TPageControl>(this);
    // The pages end at 345; the buttons sit from 347 to 372, above the status bar's 378.
    PageControl1->SetBounds({0, 0, 463, 345});
    PageControl1->SetAlign(TAlign::alTop);
    PageControl1->SetStyle(TTabStyle::tsButtons);
    PageControl1->SetTabOrder(3);
    CreateConversionPage();
    CreateAboutPage();
    PageControl1->SetActivePageIndex(0);

    Edit_SoftVer = std::make_unique<TEdit>(this);
    // Hidden, it only carries the version that FormCreate appends to the caption and Button2Click
    // sends to the update page.
    Edit_SoftVer->SetVisible(false);
    Edit_SoftVer->SetBounds({150, 347, 121, 27});
    Edit_SoftVer->SetText(VantelleVersion);
    Edit_SoftVer->SetImeName(kPreferredInputMethod);
    Edit_SoftVer->SetTabOrder(4);
}

void TForm1::CreateConversionPage() {
    // Given no caption here; FormCreate sets it to SoftTitle.
    TabSheet1 = std::make_unique<TTabSheet>(PageControl1.get());

    GroupBox2 = std::make_unique<TGroupBox>(TabSheet1.get());
    GroupBox2->SetBounds({0, 0, 455, 308});

    fromCurrency = std::make_unique<TComboBox>(GroupBox2.get());
    fromCurrency->SetBounds({16, 17, 146, 27});
    FillWithCatalogue(*fromCurrency, conversion::kDefaultFromIndex);
    fromCurrency->SetImeName(kPreferredInputMethod);
    fromCurrency->SetTabOrder(5);

    JinEr = std::make_unique<TEdit>(GroupBox2.get());
    JinEr->SetBounds({168, 17, 57, 27});
    JinEr->SetText(u"100");
    JinEr->SetImeName(kPreferredInputMethod);
    JinEr->SetTabOrder(6);

    toCurrency = std::make_unique<TComboBox>(GroupBox2.get());
    toCurrency->SetBounds({231, 17, 146, 27});
    FillWithCatalogue(*toCurrency, conversion::kDefaultToIndex);
    toCurrency->SetImeName(kPreferredInputMethod);
    // Tab orders count within each parent, so this 0 ranks only among the group box's controls.
    toCurrency->SetTabOrder(0);
    // The key filter is bound to this list only; fromCurrency takes any typing.
    toCurrency->OnKeyPress = Bind(this, &TForm1::toCurrencyKeyPress);

    Button3 = std::make_unique<TButton>(GroupBox2.get());
    Button3->SetBounds({383, 16, 58, 29});
    Button3->SetCaption(u"兑换");
    Button3->SetTabOrder(1);
    Button3->OnClick = Bind(this, &TForm1::Button3Click);

    Memo1 = std::make_unique<TMemo>(GroupBox2.get());
    Memo1->SetBounds({16, 51, 425, 214});
    Memo1->SetBevelKind(TBevelKind::bkTile);
    Memo1->Font.SetHeight(-16);
    Memo1->Font.SetColor(clRed);
    Memo1->SetImeName(kPreferredInputMethod);
    Memo1->SetTabOrder(2);
    Memo1->SetAccessibleName(u"兑换结果");

    Button4 = std::make_unique<TButton>(GroupBox2.get());
    Button4->SetBounds({16, 271, 59, 25});
    Button4->SetCaption(u"清空");
    Button4->SetTabOrder(3);
    Button4->OnClick = Bind(this, &TForm1::Button4Click);

    Button5 = std::make_unique<TButton>(GroupBox2.get());
    // Hidden, so the probe command cannot be reached by clicking, though its handler stays bound.
    Button5->SetVisible(false);
    Button5->SetBounds({91, 271, 58, 25});
    Button5->SetCaption(u"本机IP");
    Button5->SetTabOrder(4);
    Button5->OnClick = Bind(this, &TForm1::Button5Click);
}

void TForm1::CreateAboutPage() {
    TabSheet2 = std::make_unique<TTabSheet>(PageControl1.get());
    TabSheet2->SetCaption(u"关于");

    Label1 = std::make_unique<TLabel>(TabSheet2.get());
    Label1->SetBounds({172, 112, 95, 19});
    // The same host that Button2Click builds the update address on.
    Label1->SetCaption(u"http://" + std::u16string(UpdatePageHost) + u"/");
}
