// Fixed data of the front end (see gui_data.h).
#include "gui_data.h"

const FontSpec FONTS[FONT_COUNT] = {
    {L"fUI", L"Segoe UI", 15, 400, false},    {L"fUIb", L"Segoe UI", 15, 600, false},
    {L"fSmall", L"Segoe UI", 13, 400, false}, {L"fBig", L"Segoe UI", 18, 600, false},
    {L"fTitle", L"Segoe UI", 22, 600, false}, {L"fMono", L"Consolas", 15, 400, true},
};

const wchar_t* const APP_TITLE = L"Vantrel 1.1";
const wchar_t* const APP_SUBTITLE =
    L"Wire and planar antennas  \u00b7  printed boards  \u00b7  real ground  \u00b7  "
    L"3D radiation patterns  \u00b7  SWR  \u00b7  NEC-2 import";
const wchar_t* const NEC_NOTE = L"NEC-2 deck: frequency, ground and loads are taken from the cards in the file.";
const wchar_t* const HELP_TITLE = L"Vantrel - commands";

const wchar_t* const HELP_TEXT =
    L"Model commands (one per line, # starts a comment; lengths in UNITS, default m)\n"
    L"\n"
    L"TITLE text\t\t\tname of the model\n"
    L"UNITS m | cm | mm | ft | in\n"
    L"FREQ f MHz\t\t\tdesign frequency (pattern, currents)\n"
    L"SWEEP f1 f2 n MHz\t\tfrequency sweep (impedance, SWR, gain)\n"
    L"WIRE x1 y1 z1 x2 y2 z2 d=.. | r=.. | awg=..  [seg=n] [name=..] [mat=..]\n"
    L"SPLINE x1 y1 z1 x2 y2 z2 ... d=.. name=..\tsmooth curved wire through points\n"
    L"POLYLINE x1 y1 z1 x2 y2 z2 ... d=.. name=..\tstraight pieces through points\n"
    L"CURVE \"x(t)\" \"y(t)\" \"z(t)\" [t0=0 t1=1] d=.. name=..\tparametric wire (sin, cos, exp, sqrt, pi ...)\n"
    L"LOOP cx cy cz radius sides [axis=x|y|z] [rot=deg] d=.. name=..\n"
    L"HELIX x y z radius pitch turns [sides=16] [left] d=.. name=..\n"
    L"SOURCE wire pos% [V=1] [phase=deg]\t(wire name or number; pos 0..100)\n"
    L"LOAD wire pos% R=.. L=.. C=.. [par]  or  X=..\n"
    L"TL wire1 pos1% wire2 pos2% Z0=.. [len=..] [vf=..] [loss=dB/100m] [rev]\n"
    L"GROUND free | perfect | real eps=.. sigma=.. [sommerfeld]\n"
    L"GROUND pcb eps=4.4 tand=0.02 h=1.6mm [groundplane]\tprinted board, top surface z = 0\n"
    L"\t\t\tsommerfeld: exact near field of the ground (low antennas)\n"
    L"MATERIAL perfect | copper | aluminum | brass | steel | stainless | silver\n"
    L"MESH segwl=30 [taper=on|off]\tsegments per wavelength, tapering at feeds and junctions\n"
    L"Z0 50\t\t\t\treference impedance for SWR\n"
    L"PATTERN dth=2 dph=5\t\tpattern grid (degrees)\n"
    L"VAR L=5.13 h=15\t\tnamed variables; use them in any number: WIRE 0 -L h 0 L h\n"
    L"OPTVAR L 4.9 5.4\t\tvariable to optimize between limits (Run then optimizes)\n"
    L"GOAL gmax | gain elev=20 az=0 | fb target=25 | swr target=1.5 | r target=50 | x  [weight=1]\n"
    L"OPTSET pop=30 gen=40 seed=1\toptimizer settings (differential evolution)\n"
    L"\n"
    L"NEC-2 card decks (.nec: GW GA GH GM GR GX GS GE GN EX LD TL NT FR) are read directly.";

const wchar_t* const NEW_MODEL_TEXT =
    L"TITLE New antenna: half-wave dipole for 14.2 MHz, 10 m above average ground\r\n"
    L"UNITS m\r\n"
    L"FREQ 14.2 MHz\r\n"
    L"SWEEP 13.9 14.5 25 MHz\r\n"
    L"MATERIAL copper\r\n"
    L"# x1 y1 z1   x2 y2 z2   wire size   name\r\n"
    L"WIRE 0 -5.1 10   0 5.1 10   awg=12 name=dipole\r\n"
    L"# feed point: wire name, position in % from the first end\r\n"
    L"SOURCE dipole 50\r\n"
    L"GROUND real eps=13 sigma=0.005\r\n";

const wchar_t* const VIEW_HINT =
    L"drag: rotate   \u00B7   wheel: zoom   \u00B7   double-click: reset   \u00B7   red = feed, "
    L"violet = load";

const unsigned WCOL[6] = {0x163668, 0xDE8B3D, 0x2E9E6B, 0xC0392B, 0x7B4FBF, 0x1F8FBF};
const CmapStop CMAP[5] = {
    {0, 40, 60, 170}, {0.25, 30, 150, 220}, {0.5, 40, 180, 90}, {0.75, 245, 200, 40}, {1, 220, 50, 40}};

const wchar_t* const TOOL_LBL[8] = {L"New",          L"Open ...",    L"Save",       L"Save as ...", L"Import NEC ...",
                                    L"Last results", L"All results", L"User manual"};
const int TOOL_ID[8] = {ID_NEW, ID_OPEN, ID_SAVE, ID_SAVEAS, ID_IMPORT, ID_LASTRES, ID_ALLRES, ID_MANUAL};

const wchar_t* const KW[25] = {L"TITLE",    L"UNITS",    L"FREQ",   L"SWEEP",   L"WIRE", L"LOOP", L"HELIX",
                               L"SPLINE",   L"POLYLINE", L"CURVE",  L"SOURCE",  L"LOAD", L"TL",   L"GROUND",
                               L"MATERIAL", L"MESH",     L"Z0",     L"PATTERN", L"END",  L"VAR",  L"PARAM",
                               L"OPTVAR",   L"GOAL",     L"OPTSET", nullptr};
const wchar_t* const NECKW[34] = {L"CM", L"CE", L"SY", L"GW", L"GC", L"GA", L"GH", L"GM", L"GR", L"GX",  L"GS", L"GE",
                                  L"GN", L"GD", L"SP", L"SM", L"SC", L"EX", L"LD", L"TL", L"NT", L"FR",  L"RP", L"XQ",
                                  L"EN", L"EK", L"NE", L"NH", L"PT", L"PQ", L"KH", L"Z0", L"ZO", nullptr};

const wchar_t* const INS_LBL[8] = {L"+ Wire",   L"+ Curve", L"+ Loop", L"+ Helix",
                                   L"+ Source", L"+ Load",  L"+ Line", L"Help"};
const wchar_t* const INS_TXT[7] = {
    L"WIRE 0 0 0   0 0 1   d=0.002 name=w1",
    L"SPLINE 0 0 0   0.1 0 0.5   0 0 1   d=0.002 name=c1        # smooth curve through points (or: CURVE \"x(t)\" "
    L"\"y(t)\" \"z(t)\")",
    L"LOOP 0 0 1   0.5 16 axis=x d=0.002 name=lp               # centre, radius, number of sides",
    L"HELIX 0 0 0   0.05 0.07 5 sides=16 d=0.002 name=hx        # start, radius, pitch, turns",
    L"SOURCE w1 50 V=1 phase=0                                    # wire, position in %",
    L"LOAD w1 50 R=0 L=1e-6 C=0                                   # series R L C (add 'par' for parallel)",
    L"TL w1 50 w2 50 Z0=50 vf=0.66                                # transmission line between two points",
};

const wchar_t* const FORM_LBL[10] = {
    L"Frequency (MHz)", L"Sweep from (MHz)",    L"Sweep to (MHz)", L"Sweep points",      L"Ground",
    L"Ground \u03b5r",  L"Ground \u03c3 (S/m)", L"Wire material",  L"Segments / \u03bb", L"SWR reference (\u03a9)"};
const wchar_t* const FORM_DEFAULT[10] = {L"", L"", L"", L"", L"", L"13", L"0.005", L"", L"30", L"50"};
const wchar_t* const GROUND_ITEMS[6] = {L"Free space",       L"Perfect ground", L"Real ground",
                                        L"Real, Sommerfeld", L"Printed board",  L"Board + ground"};
const wchar_t* const MATERIAL_ITEMS[7] = {L"Perfect conductor", L"Copper", L"Aluminum", L"Brass", L"Steel",
                                          L"Stainless",         L"Silver"};
const wchar_t* const MATK[7] = {L"perfect", L"copper", L"aluminum", L"brass", L"steel", L"stainless", L"silver"};
