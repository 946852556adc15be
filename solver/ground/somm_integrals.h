// Sommerfeld integrals of a half-space or a dielectric slab, and the quasi-static image values.
#pragma once
#include <complex>
#include <memory>

// Everything one evaluation hands to its integrand, derived once from the inputs.
struct SommParams {
    double k0 = 0;               // free-space wavenumber, 1/m
    std::complex<double> epsc;   // relative permittivity of the ground or slab, loss included
    std::complex<double> epsk2;  // epsc * k0^2
    std::complex<double> nimg;   // quasi-static image factor (epsc - 1) / (epsc + 1)
    double rho = 0;              // horizontal distance, m
    double z = 0;                // height sum of observation and source, m
    int form = 0;                // SlabForm: half-space, slab on a ground plane, free-standing slab
    double h = 0;                // slab thickness, m
};

constexpr int SOMM_NVAL = 7;

// The seven integrands at one point of the complex lambda plane.
void integrand(const SommParams& p, std::complex<double> lambda, std::complex<double> s[SOMM_NVAL]);

// Adds the 8-point Gauss-Legendre rule over the real interval [start, start + len] to acc.
void panel(const SommParams& p, double start, double len, std::complex<double> acc[SOMM_NVAL]);

// The seven Sommerfeld integrals I0 .. I6 for horizontal distance rho >= 0 and height sum z > 0.
void somm_integrals(double k0, std::complex<double> epsc, int form, double h, double rho, double z,
                    std::complex<double> out[SOMM_NVAL]);

// The same integrals for count horizontal distances at one height sum (out: seven values per
// distance, in order), each equal to what somm_integrals gives for it; the distances share
// whatever part of the work does not depend on them.
void somm_integrals_row(double k0, std::complex<double> epsc, int form, double h, const double* rho, int count,
                        double z, std::complex<double>* out);

// What the nodes of one table share across height sums: the Bessel values of the ellipses and
// the real-axis tails of each of its nrho distances. Several threads may compute nodes with
// one share at once; its values are computed where first needed, so results do not depend on
// which thread does.
struct SommShare;
std::shared_ptr<SommShare> somm_share(int nrho);

// The same integrals on a grid of nrho distances by nz height sums, for the nodes (rho[i], z[j])
// with want[j * nrho + i] set; their values go to out + (j * nrho + i) * SOMM_NVAL and the
// others are left alone. Nodes of one height sum share the factors of their integrands, nodes
// of one distance the Bessel functions of their ellipse and their tails' panels, within the call
// or, given share, with every call that uses it (rho[i] is then its distance share_first + i);
// each value equals what somm_integrals gives for its node. Without memory for its shared
// values the call throws std::bad_alloc, or, given share, marks that share failed.
void somm_integrals_grid(double k0, std::complex<double> epsc, int form, double h, const double* rho, int nrho,
                         const double* z, int nz, const char* want, std::complex<double>* out,
                         SommShare* share = nullptr, int share_first = 0);

// The same seven quantities for a point image of strength nimg, in closed form.
void kimg_integrals(double k0, std::complex<double> nimg, double rho, double z, std::complex<double> out[SOMM_NVAL]);
