// The results page: the viewer template with the run's files pasted over its three
// placeholders. Shared by kelmogui and the command-line page builder; no platform calls.
#pragma once
#include <string>
#include <string_view>

#include "text_encoding.h"

// Template file name under the installation folder's "viewer" folder.
constexpr const char* PAGE_TEMPLATE_NAME = "Vantrel_Antenna_Viewer.html";

// The page for a template and the three pasted texts (results.json, the model, the solver
// log). The placeholders "/*KELMO_DATA*/", "/*KELMO_INPUT*/" and "/*KELMO_LOG*/" are looked
// for in that order, each in the part of the template after the previous replacement; one
// that is not found there is skipped and the next is looked for from the same place. The
// page is UTF-8, while the model and the log hold whatever code page the model was typed in:
// pasted text is made UTF-8 first (text_to_utf8 with legacy, valid UTF-8 left as it is).
// Then "</" becomes "<\/", so nothing pasted can close the script block it lands in.
std::string page_paste(std::string_view tmpl, std::string_view data, std::string_view input, std::string_view log,
                       LegacyDecoder legacy);
