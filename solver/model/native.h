// Internals of the native (.ant) reader shared by its command files.
#pragma once
#include <string>
#include <unordered_map>

#include "model/model.h"

constexpr int NAT_MAXTOK = 64;
// Largest model the shape commands may build: beyond these a hostile or mistyped line would
// only exhaust memory before the mesh could refuse it.
constexpr int NAT_MAX_WIRES = 1000000;
constexpr int NAT_MAX_CURVE_PTS = 1000000;

// Lower-cased names of the curves and named wires read so far, each with the first index
// that carries it, so that a reference costs the same in a model of a million wires.
struct NameIndex {
    std::unordered_map<std::string, int> curves, wires;
    int ncurve = 0, nwire = 0;  // records indexed so far
};

// Reader state of one read_native call, with the tokens of the current line.
struct NatCtx {
    Model* m;
    double lf = 1;    // metres per file unit (UNITS)
    double ff = 1e6;  // hertz per frequency unit (FREQ)
    int line = 0;
    double curve_pts = 0;  // points of all curves read so far
    char* tok[NAT_MAXTOK] = {};
    int ntok = 0;
    char* msg = nullptr;
    int msglen = 0;
    NameIndex names;
};

// "line %d: " plus the formatted text into the context's buffer; returns -1.
int nat_fail(NatCtx& c, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

const char* kv(char* const* tok, int n, int first, const char* key);
bool flag(char* const* tok, int n, int first, const char* word);
double freq_unit(const char* word);
double len_unit(const char* text, double lf);
double sigma_of(const char* word);
void ins_opts(char* const* tok, int n, int first, double lf, double* t, double* eps);
// Wire radius from the thickness options r=, d=, dmm= (when with_dmm), awg=, w=, in that order.
double wire_radius(char* const* tok, int n, int first, double lf, bool with_dmm);
// Curve names first, then wire names, then a 1-based wire number: 0 with the wire or curve
// index (the other -1), or -1 when nothing matches.
int wire_ref(NatCtx& c, const char* ref, int* wire, int* curve);
double nat_num(const char* text);

Wire& add_wire(Model& m);
Source& add_src(Model& m);
Load& add_load(Model& m);
TLine& add_tl(Model& m);
Curve& add_path(Model& m, const char* base, double radius, double sigma);
void path_pt(Curve& c, const Point3& p);

// The shaped-wire commands; 0 or -1 with the message set.
int cmd_loop(NatCtx& c);
int cmd_helix(NatCtx& c);
int cmd_points(NatCtx& c);  // SPLINE and POLYLINE
int cmd_curve(NatCtx& c);
