// The box by which the style manager says that a style it was asked for is
// not among those it knows.
#pragma once

#include <string>
#include <string_view>

namespace vcl {

// "Style 'NAME' not found".
std::wstring StyleNotFoundText(std::u16string_view name);

// Shows the text with an error sign and a single Close button, and returns
// when the user has closed it.
void ShowStyleNotFoundBox(std::u16string_view name);

}  // namespace vcl
