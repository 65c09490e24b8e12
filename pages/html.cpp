#include "pages/html.h"

#include <charconv>
#include <string_view>

#include "platform/html_view.h"

using namespace std::string_view_literals;

namespace {

const wchar_t* HorizontalWord(CellAlign align) {
  switch (align) {
    case AlignLeft:
      return L"left";
    case AlignRight:
      return L"right";
    case AlignCenter:
      return L"center";
    default:
      return L"";
  }
}

}  // namespace

std::wstring HtmlText(std::wstring_view text) {
  std::wstring html;
  AppendHtmlText(html, text);
  return html;
}

void AppendHtmlText(std::wstring& html, std::wstring_view text) {
  html.reserve(html.size() + text.size());
  // Runs without a markup character are copied whole; most texts are one such run. The four
  // characters are tested in place: a search for any of a set looks each character up in it.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::wstring_view entity;
    switch (text[i]) {
      case L'&':
        entity = L"&amp;"sv;
        break;
      case L'<':
        entity = L"&lt;"sv;
        break;
      case L'>':
        entity = L"&gt;"sv;
        break;
      case L'"':
        entity = L"&quot;"sv;
        break;
      default:
        continue;
    }
    html.append(text.substr(run, i - run));
    html.append(entity);
    run = i + 1;
  }
  html.append(text.substr(run));
}

std::wstring NumberText(long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::wstring(buffer, result.ptr);
}

void AppendNumber(std::wstring& html, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  html.append(buffer, result.ptr);
}

std::wstring TableStart(int cellspacing, int cellpadding, std::wstring_view width) {
  std::wstring table = L"<table cellspacing=\"";
  AppendNumber(table, cellspacing);
  table += L"\" cellpadding=\""sv;
  AppendNumber(table, cellpadding);
  table += L"\" width=\""sv;
  table += width;
  table += L"\">"sv;
  return table;
}

std::wstring TableEnd() {
  return L"</table>";
}

std::wstring RowStart(std::wstring_view colour) {
  std::wstring row = L"<tr bgcolor=\"";
  row += colour;
  row += L"\">"sv;
  return row;
}

std::wstring RowStartAligned(std::wstring_view colour, CellAlign horizontal, CellAlign vertical) {
  std::wstring row = L"<tr bgcolor=\"";
  row += colour;
  row += L"\" align=\""sv;
  row += HorizontalWord(horizontal);
  row += L"\" valign=\""sv;
  if (vertical == AlignMiddle) row += L"middle"sv;
  row += L"\">"sv;
  return row;
}

std::wstring RowEnd() {
  return L"</tr>";
}

std::wstring CellStart() {
  return L"<td>";
}

std::wstring CellEnd() {
  return L"</td>";
}

std::wstring TextCell(std::wstring_view content, CellAlign align, int fontSize,
                      std::wstring_view fontColour, int span) {
  std::wstring cell;
  cell.reserve(content.size() + 64);
  cell += L"<td align=\""sv;
  cell += HorizontalWord(align);
  cell += L"\" colspan=\""sv;
  AppendNumber(cell, span);
  cell += L"\"><font size=\""sv;
  AppendNumber(cell, fontSize);
  cell += L"\" color=\""sv;
  cell += fontColour;
  cell += L"\">"sv;
  cell += content;
  cell += L"</font></td>"sv;
  return cell;
}

std::wstring Link(std::wstring_view text, std::wstring_view target) {
  std::wstring link = L"<a href=\"";
  link += target;
  link += L"\">"sv;
  link += text;
  link += L"</a>"sv;
  return link;
}

std::wstring DataCell(std::wstring_view content) {
  return TextCell(content, AlignLeft, FontSizeNormal, Palette::CellText, 1);
}

void AppendRowStart(std::wstring& html, std::wstring_view colour) {
  html += L"<tr bgcolor=\""sv;
  html += colour;
  html += L"\">"sv;
}

void AppendDataCellStart(std::wstring& html) {
  // DataCell's opening, as TextCell writes it for its arguments.
  html += L"<td align=\"left\" colspan=\"1\"><font size=\"1\" color=\"#000000\">"sv;
}

void AppendDataCellEnd(std::wstring& html) {
  html += L"</font></td>"sv;
}

void AppendDottedCell(std::wstring& html, long long first, long long second) {
  AppendDataCellStart(html);
  AppendNumber(html, first);
  html += L'.';
  AppendNumber(html, second);
  html += L'.';
  AppendDataCellEnd(html);
}

void AppendLink(std::wstring& html, std::wstring_view text, std::wstring_view target) {
  html += L"<a href=\""sv;
  html += target;
  html += L"\">"sv;
  html += text;
  html += L"</a>"sv;
}

void AppendLinkCell(std::wstring& html, std::wstring_view text, std::wstring_view target) {
  AppendDataCellStart(html);
  AppendLink(html, text, target);
  AppendDataCellEnd(html);
}

void AppendFontCellStart(std::wstring& html, int fontSize) {
  html += L"<td><font size=\""sv;
  AppendNumber(html, fontSize);
  html += L"\">"sv;
}

void AppendFontCellEnd(std::wstring& html) {
  html += L"</font></td>"sv;
}

std::wstring PageStart(std::wstring_view background) {
  std::wstring start = L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"";
  start += background;
  start += L"\">"sv;
  return start;
}

std::wstring PageEnd() {
  return L"</body></html>";
}

const wchar_t* StripeColour(int index) {
  return index % 2 != 0 ? Palette::RowShaded : Palette::RowPlain;
}

void PushHtml(HWND viewer, const std::wstring& document) {
  SendMessageW(viewer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  PostMessageW(viewer, DTM_ENABLESHRINK, 0, 1);
  SendMessageW(viewer, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(document.c_str()));
  SendMessageW(viewer, DTM_ENDOFSOURCE, 0, 0);
}
