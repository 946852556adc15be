// Far field of the segment currents, with the ground's reflection or the board's transmission.
#pragma once
#include <complex>
#include <vector>

#include "mesh/mesh.h"
#include "model/model.h"

struct FSeg {
    double a[3];
    double dir[3];
    double len;
    std::complex<double> i_const;
    std::complex<double> i_lin;
};

// The same records field by field, one array per component, so that the radiation vector's
// inner loop loads several segments into vector lanes at once; built once for all the
// directions of a pattern, a power integral or a summary.
struct FSegLanes {
    int count = 0;
    std::vector<double> dx, dy, dz, len, ax, ay, az, ar, ai, br, bi;
    // Runs of consecutive segments of the same direction and length (a straight wire cut
    // evenly), whose shape integrals agree in every direction: run[s] is segment s's run,
    // first[r] the first segment of run r.
    std::vector<int> run, first;
};

FSeg* fseg_build(const Mesh& mesh, const std::complex<double>* currents);  // free with delete[]
FSegLanes fseg_lanes(const FSeg* fsegs, int count);
void apot(const FSeg* fsegs, int count, const double rhat[3], double k, int image, std::complex<double> N[3]);
void apot(const FSegLanes& fl, const double rhat[3], double k, int image, std::complex<double> N[3]);
// Radiation vectors at rhat (N) and at -rhat (Nopp) from one pass over the segments.
void apot_pair(const FSegLanes& fl, const double rhat[3], double k, std::complex<double> N[3],
               std::complex<double> Nopp[3]);

// How far fields come in pairs that share their segment sums: in free space a direction and its
// opposite, (theta, phi) and (pi - theta, phi + pi); over a ground seen from the upper
// half-space only, (theta, phi) and (theta, phi + pi), whose images are the opposite
// directions of each other; over a board seen from both sides, not at all.
enum FFPair { FF_PAIR_NONE, FF_PAIR_OPPOSITE, FF_PAIR_AZIMUTH };
FFPair ff_pair_kind(const Model& model);

// ff_eval at (theta, phi) into e[0], e[1] (theta and phi components) and at its partner into
// e[2], e[3]: (pi - theta, phi + pi) for FF_PAIR_OPPOSITE, (theta, phi + pi) otherwise. Where
// the kind shares nothing (FF_PAIR_NONE, or a direction below the horizon) the two are
// evaluated one by one.
void ff_eval_pair(const Model& model, const FSegLanes& fl, FFPair kind, double f, double theta, double phi,
                  std::complex<double> e[4]);

void ff_eval(const Model& model, const FSeg* fsegs, int count, double f, double theta, double phi,
             std::complex<double>& eth, std::complex<double>& eph);
void ff_eval(const Model& model, const FSegLanes& fl, double f, double theta, double phi, std::complex<double>& eth,
             std::complex<double>& eph);
void farfield(const Model& model, const Mesh& mesh, double f, const std::complex<double>* currents, double theta,
              double phi, std::complex<double>& eth, std::complex<double>& eph);
