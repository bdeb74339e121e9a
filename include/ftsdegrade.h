/*
 * ftsdegrade: the resolution-reduction engine as a library.
 *
 * Reads high-resolution infrared spectra (SPC, JCAMP-DX and two-column
 * text files), computes the spectrum a Fourier-transform spectrometer would
 * record at a lower resolution with a given apodization, inside a
 * wavenumber window and optionally shifted, and writes old-format SPC files
 * and the tool's CSV and JCAMP-DX exports. It also gives the instrument
 * line shape, finds the settings that make a reference match a measured
 * spectrum, quantifies references in a measured spectrum and runs whole
 * parameter-file jobs.
 *
 * Units: wavenumbers, resolutions, spacings and shifts in cm-1; optical
 * path differences in cm.
 *
 * Conventions of every call:
 *  - A context (ftsd_context) holds the working storage and the results of
 *    one caller. Calls on different contexts may run at the same time on
 *    different threads; one context serves one thread at a time. There is no
 *    global state.
 *  - Every call returns an ftsd_status. On failure the context keeps the
 *    status, a one-line text saying what happened and, for file and
 *    arithmetic failures, the run-time report number until the next call on
 *    it; see ftsd_error_text().
 *  - Nothing ever exits the process, reads the console or waits: a failure
 *    that would make the console tool pause or wait for ENTER simply
 *    returns its status.
 *  - Arrays passed in are never modified. Arrays handed out point into the
 *    context and stay valid until the next call of the same kind on that
 *    context, or until the context is freed.
 *
 * Plain C (C99); usable from C++.
 */
#ifndef FTSDEGRADE_H
#define FTSDEGRADE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(FTSD_BUILDING_LIBRARY)
#    define FTSD_API __declspec(dllexport)
#  elif defined(FTSD_STATIC)
#    define FTSD_API
#  else
#    define FTSD_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) && __GNUC__ >= 4
#  define FTSD_API __attribute__((visibility("default")))
#else
#  define FTSD_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, "major.minor.patch". */
#define FTSD_VERSION_MAJOR 1
#define FTSD_VERSION_MINOR 0
#define FTSD_VERSION_PATCH 0

/* Outcome of a call. */
typedef enum ftsd_status {
  FTSD_OK = 0,
  FTSD_ARGUMENT = 1,  /* invalid argument (null pointer, bad length or setting, unevenly
                        spaced x); nothing done */
  FTSD_FORMAT = 2,    /* a file refused: a format not supported, or not absorbance */
  FTSD_IO = 3,        /* a file could not be opened, read or written (report number F...) */
  FTSD_MATH = 4,      /* a floating-point or power-function failure (report number M...) */
  FTSD_MEMORY = 5,    /* storage could not be allocated */
  FTSD_BUFFER = 6,    /* a caller-provided buffer is too small; the size needed is returned */
  FTSD_INTERNAL = 7,  /* any other failure inside the library */
  FTSD_CAPACITY = 8,  /* more points than the storage holds (FTSD_MAX_POINTS) */
  FTSD_RANGE = 9,     /* a quantity out of range: fewer than two points, no absorbance, ... */
  /* Not a status: makes the type hold any 32-bit value, so that a status
   * from a newer library (or any int) can be passed to ftsd_status_name. */
  FTSD_STATUS_LAST_ = 0x7fffffff
} ftsd_status;

/* The name of a status, e.g. "FTSD_FORMAT"; "FTSD_UNKNOWN" for any other
 * value. Static storage; never NULL. */
FTSD_API const char* ftsd_status_name(ftsd_status status);

/* Apodization codes (the parameter file's codes 0..6). */
typedef enum ftsd_apodization {
  FTSD_BOXCAR = 0,
  FTSD_TRIANGLE = 1,
  FTSD_HAMMING = 2,
  FTSD_BLACKMAN_HARRIS = 3, /* three-term */
  FTSD_NORTON_BEER_WEAK = 4,
  FTSD_NORTON_BEER_MEDIUM = 5,
  FTSD_NORTON_BEER_STRONG = 6
} ftsd_apodization;

/* The most points of a spectrum written as an SPC file (reading and
 * reduction take spectra of any length that memory allows). */
#define FTSD_MAX_POINTS 133000

/* The same number as the library holds it (a test keeps the two equal). */
FTSD_API int32_t ftsd_max_points(void);

/* The opaque per-caller handle. */
typedef struct ftsd_context ftsd_context;

/* The library's version text, "1.0.0". Static storage; never NULL. */
FTSD_API const char* ftsd_version(void);

/* A new context, or NULL when memory is short. Free it with
 * ftsd_context_free(). The reduction storage is made on first use, as
 * large as the spectra reduced need. */
FTSD_API ftsd_context* ftsd_context_new(void);

/* Frees the context and everything it holds; NULL is allowed. */
FTSD_API void ftsd_context_free(ftsd_context* ctx);

/* The status of the last call on ctx (FTSD_ARGUMENT for ctx NULL). */
FTSD_API ftsd_status ftsd_last_status(const ftsd_context* ctx);

/* The text of the last failure on ctx, "" after a success: one line saying
 * what happened, e.g. "cannot open a.spc: file not found" or "the
 * transform needs 262144 points, more than the 133000 the storage holds".
 * Owned by ctx; valid until the next call on ctx. Never NULL. */
FTSD_API const char* ftsd_error_text(const ftsd_context* ctx);

/* The run-time report number of the last FTSD_IO or FTSD_MATH failure on
 * ctx (e.g. 6416: file not found), 0 otherwise. */
FTSD_API int ftsd_error_number(const ftsd_context* ctx);

/* The file the last failure on ctx names (FTSD_IO, FTSD_FORMAT, FTSD_RANGE),
 * "" otherwise. Owned by ctx; valid until the next call on ctx. */
FTSD_API const char* ftsd_error_file(const ftsd_context* ctx);

/* The values the last failure on ctx carries: for FTSD_CAPACITY the points
 * required (which 0) and available (1); for FTSD_RANGE the value (0) and
 * its limit (1); for FTSD_FORMAT the line of a text file (0; 0: none).
 * 0 otherwise. */
FTSD_API double ftsd_error_value(const ftsd_context* ctx, int which);

/* The apodization code of a name: "boxcar", "triangle", "hamming",
 * "blackman-harris", "norton-beer-weak", "norton-beer-medium",
 * "norton-beer-strong", or the names scipy.signal.windows gives the first
 * four ("boxcar", "triang", "hamming", "blackmanharris"), the short forms
 * "nb-weak", "nb-medium", "nb-strong", or a code "0".."6"; case-insensitive,
 * '_' counts as '-'; -1 for an unknown name or NULL. */
FTSD_API int ftsd_apodization_code(const char* name);

/* The name of an apodization code, NULL for an unknown code. */
FTSD_API const char* ftsd_apodization_name(int code);

/* The layout of this library's structures, for bindings that mirror them
 * and for callers that check the sizes the library was built with:
 * ftsd_struct_name(i) names structure i (0, 1, ...; NULL past the last) as
 * this header spells it ("ftsd_match_result"). ftsd_struct_member(type, i,
 * &offset, &size) gives member i of the structure `type` in declaration
 * order: its name, and its offset and size in bytes; i = -1 gives the
 * structure itself (its name, offset 0 and sizeof). NULL for an unknown
 * type or past its last member. offset and size may be NULL. */
FTSD_API const char* ftsd_struct_name(int32_t index);
FTSD_API const char* ftsd_struct_member(const char* type, int32_t index, size_t* offset, size_t* size);

/* ----------------------------------------------------------------------
 * Reading SPC files
 */

/* A spectrum as read: points in file order. */
typedef struct ftsd_spectrum {
  const double* x;     /* wavenumbers, cm-1 (n values) */
  const double* y;     /* ordinates as stored (n values) */
  int32_t n;           /* number of points, >= 2 */
  double spacing;      /* signed point spacing from the header, cm-1 */
  char comment[131];   /* the 130 header comment bytes, then a NUL */
  double spare1;       /* first two spare header values */
  double spare2;
  int32_t xtype;       /* header x-type code (1: wavenumber, cm-1) */
  int32_t ytype;       /* header y-type code (2: absorbance) */
} ftsd_spectrum;

/* Reads the SPC file at `path` (old format, or new format least significant
 * byte first) into *out, whatever its number of points. The arrays belong
 * to ctx and stay valid until the next read on ctx. A file whose y-type
 * says it holds an interferogram, transmittance or reflectance is refused.
 * Failures: FTSD_IO (e.g. number 6416, file not found), FTSD_FORMAT (a
 * refused file), FTSD_RANGE (fewer than two points), FTSD_MATH,
 * FTSD_MEMORY, FTSD_ARGUMENT. */
FTSD_API ftsd_status ftsd_read_spc_file(ftsd_context* ctx, const char* path, ftsd_spectrum* out);

/* The same from the `size` bytes of an SPC file in memory; `name` (may be
 * NULL: "memory") is the name reports give. */
FTSD_API ftsd_status ftsd_read_spc_bytes(ftsd_context* ctx, const void* bytes, size_t size,
                                         const char* name, ftsd_spectrum* out);

/* ----------------------------------------------------------------------
 * Reading spectrum files of any format
 */

/* A spectrum file as read: points in file order, ordinates as the file
 * holds them after its factors. */
typedef struct ftsd_file_spectrum {
  const double* x;          /* wavenumbers, cm-1 (n values) */
  const double* y;          /* ordinates in the file's own units (n values) */
  const double* absorbance; /* y as absorbance (n values): y for absorbance, -log10(y)
                               for a transmittance, 2 - log10(y) for a percentage, y for
                               a base-10 coefficient; a transmittance at or below 0 has
                               none (NaN). A transmittance is reduced as it is. */
  int32_t n;                /* number of points, >= 2 */
  double spacing;           /* SPC: the signed header spacing; other formats 0 */
  const char* x_units;      /* "cm-1" */
  const char* y_units;      /* "absorbance", "transmittance", "transmittance-percent"
                               or "absorbance-coefficient" */
  const char* format;       /* "spc", "jcamp" or "text" (ftsd_format_name) */
  const char* title;        /* JCAMP-DX ##TITLE=, the SPC comment, "" for text */
} ftsd_file_spectrum;

/* The file formats the library reads, by index from 0: the format's name
 * (as ftsd_file_spectrum.format gives it: "spc", "jcamp", "text"), its
 * label for a person ("SPC", "JCAMP-DX", "text"), and its file-name
 * suffixes by index from 0 (lower case, with the dot: ".jdx"). NULL beyond
 * the last format or suffix. */
FTSD_API const char* ftsd_format_name(int index);
FTSD_API const char* ftsd_format_label(int index);
FTSD_API const char* ftsd_format_suffix(int index, int suffix);

/* Reads the spectrum file at `path` with the reader its name calls for
 * (the tool's own reader, with its checks and warnings; see
 * ftsd_warning_count): the format one of whose suffixes ends the name (in
 * any case; see ftsd_format_suffix), any other name SPC (as
 * ftsd_read_spc_file). The arrays and texts belong
 * to ctx and stay valid until the next read on ctx. Failures: FTSD_FORMAT
 * (a refused file; the text names the file, the line and the reason; see
 * ftsd_error_file and ftsd_error_value for the file and line), FTSD_IO,
 * FTSD_CAPACITY, FTSD_RANGE, FTSD_MATH, FTSD_MEMORY, FTSD_ARGUMENT. */
FTSD_API ftsd_status ftsd_read(ftsd_context* ctx, const char* path, ftsd_file_spectrum* out);

/* The same for the `block`th infrared spectrum of a file that holds several
 * (a JCAMP-DX link or multi-block file), counted from 1; 0 reads the first,
 * as ftsd_read does. A number beyond the file's spectra is FTSD_FORMAT,
 * naming how many it holds. */
FTSD_API ftsd_status ftsd_read_block(ftsd_context* ctx, const char* path, int32_t block,
                                     ftsd_file_spectrum* out);

/* What the last ftsd_read, ftsd_reduce, ftsd_reduce_at, ftsd_match or
 * ftsd_quantify on ctx found questionable and did anyway (a tolerated file
 * layout, percent read under fraction units, points written at the
 * transmittance floor, impossible absorbances raised to -1, a fit's
 * absorbances taken as the floor; a fit's warnings start with the spectrum
 * they concern: "measured: ", "reference: ", "reference 2: "): the number
 * of warnings, and each as one line of text (index 0 .. count-1; NULL
 * outside). The texts belong to ctx until its next such call. */
FTSD_API int32_t ftsd_warning_count(const ftsd_context* ctx);
FTSD_API const char* ftsd_warning_text(const ftsd_context* ctx, int32_t index);

/* Converts n ordinates in `units` (one of the y_units names above) into
 * absorbance, into out[0..n-1]: -log10(y) for a transmittance, 2 - log10(y)
 * for a percentage. A transmittance of zero or below has no absorbance:
 * FTSD_ARGUMENT (reduce transmittance as it is with
 * ftsd_settings.transmittance instead). */
FTSD_API ftsd_status ftsd_to_absorbance(ftsd_context* ctx, const char* units, const double* y,
                                        int32_t n, double* out);

/* ----------------------------------------------------------------------
 * Resolution reduction
 */

/* The settings of a reduction (the parameter file's values). Fill it with
 * ftsd_settings_init(), which records the size of the structure this
 * header declares. Fields added in later versions come after the last
 * one: the library also takes the sizes of the three earlier versions of
 * this structure (ending before batch_labels, before transmittance, and
 * before fov),
 * reads only the fields such a size covers and gives the others the values
 * their comments name. Any other size is FTSD_ARGUMENT. */
typedef struct ftsd_settings {
  size_t size;             /* sizeof(ftsd_settings), set by ftsd_settings_init */
  double resolution;       /* resolution, cm-1, > 0; the path difference is 1/resolution cm */
  int32_t adjust_resolution; /* 1: adjust the resolution to a power-of-two path difference; else 0 */
  double shift;            /* wavenumber shift, cm-1 */
  int32_t apodization;     /* apodization code 0..6; ftsd_apodization_code() gives it for a name */
  double window_low;       /* output window, cm-1 */
  double window_high;
  int32_t scale;           /* 1: multiply the absorbance by scale_factor1 * scale_factor2; else 0 */
  double scale_factor1;
  double scale_factor2;
  int32_t batch_labels;    /* 0: each output value at the wavenumber it belongs to; 1: the
                              wavenumbers the parameter-file run writes, exactly (see
                              ftsd_reduce). A structure from a header without this field
                              gets 0. */
  int32_t transmittance;   /* 1: y holds transmittance fractions, reduced as they
                              are; 0: absorbance. A structure without this field gets 0. */
  double min_transmittance; /* above 0 and below 1: output transmittance below it is written
                               as the absorbance -log10(min_transmittance) and counted in a
                               warning (ftsd_warning_count); 0: a transmittance at or below
                               zero has no absorbance, FTSD_RANGE. A structure
                               without this field gets 0. */
  /* The instrument beyond its apodization; 0 in all three gives the apodized
   * line shape alone. A structure without these fields gets 0. */
  double fov;              /* field of view: the FULL angle of the circular aperture, mrad,
                              0..1000; a line at nu spreads evenly from nu cos(fov/2) up to nu */
  double phase;            /* phase error PHI, rad, -pi..pi: the line shape is
                              2 int_0^L w(x) m(x) cos(2 pi x d - PHI) dx at d = nu - nu0, so
                              a positive PHI raises the high-wavenumber side */
  double modulation_loss;  /* F, 0 <= F < 1: the modulation efficiency lost at the maximum
                              path difference L, linear in the path, m(x) = 1 - F x/L */
} ftsd_settings;

/* Fills *settings with the defaults: resolution 1 cm-1, no adjustment, no
 * shift, Norton-Beer weak, window 0..0 (set it), no scaling (factors 1),
 * each value at its own wavenumber (batch_labels 0),
 * absorbance, min_transmittance 1e-6, no field of view, phase error or
 * modulation loss. */
FTSD_API void ftsd_settings_init(ftsd_settings* settings);

/* A reduced spectrum. */
typedef struct ftsd_result {
  const double* x;       /* output wavenumbers, cm-1, ascending (n values) */
  const double* y;       /* output absorbance (n values) */
  int32_t n;             /* number of output points */
  double resolution;     /* resolution used by the sizing (adjusted when asked), cm-1 */
  double output_spacing; /* spacing of the output points, cm-1 */
  double offset;         /* grid offset of the transform's grid, cm-1 (the batch labels are
                            shifted back by it) */
  int32_t forward_length;  /* points of the forward transform */
  int32_t backward_length; /* points of the backward transform */
} ftsd_result;

/* Reduces the spectrum x[0..n-1], y[0..n-1] (absorbance; ascending or
 * descending wavenumbers, equally spaced) as the console tool does for one
 * file, and returns the output points (before any file's ordinate
 * quantisation). Each value is labelled with the wavenumber it belongs to,
 * inside the window; with settings->batch_labels 1 the points are exactly
 * those the parameter-file run writes, whose wavenumbers lie above where
 * their values belong by a fixed amount of up to about one and a half input
 * steps (the values are the same; the window then selects on those
 * wavenumbers). `spacing` is the signed spacing of the points in the given
 * order, cm-1, as read from the file header
 * (ftsd_spectrum.spacing); 0 derives it as (x[n-1] - x[0]) / (n - 1),
 * and every point must then lie within a tenth of it from its place on
 * that even spacing. The window may be given high to low.
 * With batch_labels 0 only the input within 32 resolutions (and the
 * shift) of the window is reduced, as the console tool's verbs do: farther
 * points, a detector's noisy edge for instance, are taken as transmittance
 * 1, and absorbances below -1 (a transmittance above 10) inside that part
 * are raised to -1 with a warning that counts them. With batch_labels 1
 * the input is reduced as the parameter-file run reduces it, all that its
 * transform holds.
 * n must be at least 2; the context's storage grows with the longest
 * spectrum and transform it has reduced. x and y are copied, never
 * modified. The result belongs to ctx until the next reduction on it.
 * Failures: FTSD_ARGUMENT (also for x not equally spaced), FTSD_RANGE (no
 * absorbance: transmittance zero or negative; fewer than two output
 * points), FTSD_MATH, FTSD_MEMORY. */
FTSD_API ftsd_status ftsd_reduce(ftsd_context* ctx, const double* x, const double* y, int32_t n,
                                 double spacing, const ftsd_settings* settings, ftsd_result* out);

/* ----------------------------------------------------------------------
 * Writing SPC files
 */

/* What the header of a written file records besides the points. Fill it
 * with ftsd_write_options_init(), which records its size; a size other
 * than this header's is FTSD_ARGUMENT. */
typedef struct ftsd_write_options {
  size_t size;          /* sizeof(ftsd_write_options), set by ftsd_write_options_init */
  const char* comment;  /* comment bytes (at most 130 are kept; NUL-padded), or NULL */
  size_t comment_size;  /* bytes of comment; (size_t)-1: up to its NUL */
  double spare1;        /* first spare header value */
  int32_t xtype;        /* x-type code, default 1 (wavenumber) */
  int32_t ytype;        /* y-type code, default 2 (absorbance) */
  int32_t year;         /* recorded date and time; year 0: the local time now */
  int32_t month, day, hour, minute;
} ftsd_write_options;

/* Fills *options with the defaults (no comment, spare 0, types 1 and 2,
 * the local time now). */
FTSD_API void ftsd_write_options_init(ftsd_write_options* options);

/* Writes x[0..n-1], y[0..n-1] as an old-format SPC file with 32-bit
 * ordinates at `path`, recording `resolution` (cm-1) in the header;
 * options NULL: the defaults. An existing file is replaced only once every
 * byte is written. n must be 1 .. FTSD_MAX_POINTS. Failures:
 * FTSD_IO, FTSD_MATH (ordinates not finite or too large),
 * FTSD_ARGUMENT. */
FTSD_API ftsd_status ftsd_write_spc(ftsd_context* ctx, const char* path, const double* x,
                                    const double* y, int32_t n, double resolution,
                                    const ftsd_write_options* options);

/* The same file's bytes into buffer[0..capacity-1]; *size receives the
 * size of the file. buffer NULL (capacity 0) asks for the size only and
 * returns FTSD_OK; a buffer too small returns FTSD_BUFFER with *size set. */
FTSD_API ftsd_status ftsd_encode_spc(ftsd_context* ctx, const double* x, const double* y,
                                     int32_t n, double resolution,
                                     const ftsd_write_options* options, void* buffer,
                                     size_t capacity, size_t* size);

/* ----------------------------------------------------------------------
 * Text exports, as the tool writes them beside a result (--csv, --jcamp)
 */

/* Writes x[0..n-1], y[0..n-1] as CSV text at `path`: the line
 * "wavenumber_cm-1,absorbance", then one "x,y" line per point, each value
 * the shortest decimal text that reads back to the same double ("nan",
 * "inf", "-inf" for others); LF line ends. An existing file is replaced
 * only once every byte is written. n must be at least 1. Failures:
 * FTSD_IO, FTSD_ARGUMENT. */
FTSD_API ftsd_status ftsd_write_csv(ftsd_context* ctx, const char* path, const double* x,
                                    const double* y, int32_t n);

/* What a JCAMP-DX export records besides the points: the reduction's
 * settings and its input. Fill it with ftsd_export_info_init(), which
 * records its size; a size other than this header's is FTSD_ARGUMENT. */
typedef struct ftsd_export_info {
  size_t size;             /* sizeof(ftsd_export_info), set by ftsd_export_info_init */
  const char* input_name;  /* the input's file name, or NULL (none) */
  const char* comment;     /* the input's comment text, or NULL (none) */
  double resolution;       /* requested resolution, cm-1 */
  int32_t apodization;     /* apodization code 0..6 */
  double shift;            /* wavenumber shift, cm-1 */
  double window_low;       /* output window, cm-1 */
  double window_high;
} ftsd_export_info;

/* Fills *info with the defaults: no input name or comment, resolution 1
 * cm-1, Norton-Beer weak, no shift, window 0..0. */
FTSD_API void ftsd_export_info_init(ftsd_export_info* info);

/* Writes x[0..n-1], y[0..n-1] (x equally spaced) as a JCAMP-DX 4.24
 * infrared spectrum at `path`, as ##XYDATA=(X++(Y..Y)) with integer
 * ordinates (each y recovered within YFACTOR/2), its header telling *info
 * (NULL: the defaults). An existing file is replaced only once every byte
 * is written. n must be at least 2. Failures: FTSD_IO, FTSD_ARGUMENT. */
FTSD_API ftsd_status ftsd_write_jcamp(ftsd_context* ctx, const char* path, const double* x,
                                      const double* y, int32_t n, const ftsd_export_info* info);

/* ----------------------------------------------------------------------
 * Instrument line shape
 */

/* A line shape sampled at equal spacing, centred on offset 0. */
typedef struct ftsd_line_shape {
  const double* offset;  /* wavenumber offsets from the line centre, cm-1 (n values) */
  const double* shape;   /* line shape, 1 at offset 0 (n values) */
  int32_t n;             /* odd; offset[n/2] == 0 */
  double fwhm;           /* full width at half maximum, cm-1 */
} ftsd_line_shape;

/* The instrument line shape of `resolution` (cm-1) and apodization `code`:
 * the cosine transform of the apodization over the path difference
 * 0..L, L = 1/resolution cm, sampled every `spacing` cm-1 over offsets of
 * -5/L .. +5/L, normalised to 1 at the centre, and its full width at half
 * maximum by linear interpolation between the samples around half maximum.
 * spacing must lie in (0, 2.5*resolution] and give at most 200001 points.
 * The arrays belong to ctx until the next line shape on it. */
FTSD_API ftsd_status ftsd_line_shape_compute(ftsd_context* ctx, double resolution, int code,
                                             double spacing, ftsd_line_shape* out);

/* The line shape of the instrument *settings describes (its resolution,
 * apodization, fov, phase and modulation_loss; the other fields are not
 * read) for a line at `at` cm-1 (> 0; only the field of view depends on
 * it): the apodized shape with the phase error and modulation loss,
 * averaged over the field of view's box, sampled every `spacing` cm-1 over
 * offsets from the line of -(5/L + at (1 - cos(fov/2))) .. +5/L, normalised
 * to 1 at its largest sample, and its full width at half maximum around
 * that sample. Without fov, phase and loss it is ftsd_line_shape_compute's
 * shape; otherwise n need not be odd nor offset[n/2] 0. Limits as there. */
FTSD_API ftsd_status ftsd_line_shape_of(ftsd_context* ctx, const ftsd_settings* settings,
                                        double at, double spacing, ftsd_line_shape* out);

/* ----------------------------------------------------------------------
 * Finding the settings that make a reference match a measured spectrum
 *
 * The model, over a wavenumber window: measured(x) = scale * D(sigma) +
 * baseline(x), D the reduction of the reference at resolution R (cm-1) and
 * apodization W, evaluated at the reference wavenumber sigma that measured x
 * stands for: x = (1 + stretch) * sigma + shift. The baseline is a
 * polynomial in u = (x - centre) / half width of the fitted window. Scale
 * and baseline are solved by linear least squares at every trial; R, shift
 * and stretch by a bounded search for each apodization W.
 */

/* The reduction evaluated at wavenumbers of the caller's choice: the
 * spectrum x[0..n-1], y[0..n-1] (absorbance, evenly spaced, either order;
 * `spacing` as for ftsd_reduce, but 0 derives it without checking each
 * point) reduced with settings->resolution,
 * apodization and shift (and scale; the window and batch_labels are not
 * used) onto a grid at least 8 times finer than the closest two of
 * at[0..m-1] and 32 times finer than the resolution, then interpolated by
 * cubics at each at[i] (cm-1, any order) into out[i]. The values lie at the
 * wavenumbers they belong to (as ftsd_reduce's with batch_labels 0); the
 * interpolation adds less than 1e-4 of the band depth. Points of `at` must
 * lie inside the spectrum's range. Only the spectrum within 32 resolutions
 * (and the shift) of at's range is reduced, absorbances below -1 raised to
 * it, as ftsd_reduce does. With settings->transmittance 1, y holds
 * transmittance fractions: those below min_transmittance are taken as it,
 * with a warning, as the console tool's match takes a file's. */
FTSD_API ftsd_status ftsd_reduce_at(ftsd_context* ctx, const double* x, const double* y, int32_t n,
                                    double spacing, const ftsd_settings* settings,
                                    const double* at, int32_t m, double* out);

/* What a match searches. Fill it with ftsd_match_options_init(), which
 * records the size of this structure. Fields added in later versions come
 * after the last one: the library also takes the size of an older, smaller
 * structure (this one cut after any member, as sizeof gives it), reads
 * only the members it holds and gives the others the values
 * ftsd_match_options_init() gives (of two cuts of one size, the shorter is
 * read). Any other size is FTSD_ARGUMENT. */
typedef struct ftsd_match_options {
  size_t size;            /* sizeof(ftsd_match_options), set by ftsd_match_options_init */
  double window_low;      /* wavenumbers fitted, cm-1; both 0: where the two spectra overlap */
  double window_high;
  int32_t apodization;    /* apodization code 0..6, or -1: all seven */
  double resolution_min;  /* resolutions searched, cm-1; 0: twice the measured spacing */
  double resolution_max;  /* 0: 32 times the measured spacing (at most an eighth of the window) */
  double max_shift;       /* shifts searched: -max_shift .. +max_shift, cm-1; 0: four times
                             the finest resolution searched */
  int32_t fit_shift;      /* 1: search the shift; 0: hold it at 0 */
  int32_t fit_scale;      /* 1: solve the scale; 0: hold it at 1 */
  int32_t fit_baseline;   /* 1: solve the baseline; 0: hold it at 0 */
  int32_t fit_stretch;    /* 1: search the stretch; 0: hold it at 0 */
  double stretch_min;     /* stretches searched, relative (default -0.005 .. 0.005) */
  double stretch_max;
  int32_t baseline_degree; /* degree of the baseline polynomial 0..3 (default 1) */
  int32_t model;          /* an ftsd_model: where the scale (the amounts) acts */
  /* Added since: a structure of an older header, whose size ends before
   * them, takes these as 0. */
  double shift_min;       /* with fit_shift 1: shift_min < shift_max searches these shifts at the
                             window's centre (cm-1) instead of -max_shift .. +max_shift; equal
                             and not 0, they hold the shift there (at 0 cm-1); both 0: max_shift.
                             (The stretch is held at E by stretch_min = stretch_max = E.) */
  double shift_max;
  double fov_min;         /* field of view, the full angle of the aperture, mrad, 0..1000: held
                             at fov_min when fov_max equals it (default 0 and 0: held at 0),
                             else searched from fov_min to fov_max */
  double fov_max;
  double phase_min;       /* phase error, rad, -pi..pi: held or searched likewise */
  double phase_max;
  double modulation_loss_min; /* modulation lost at the maximum path difference, 0 <= F < 1:
                                 held or searched likewise */
  double modulation_loss_max;
} ftsd_match_options;

/* Where the scale of a match and the amounts of a quantification act. */
typedef enum ftsd_model {
  /* measured = -log10(reduction of 10^(-sum amount_i * reference_i)) +
   * baseline: exact for bands of any strength (the default) */
  FTSD_MODEL_ABSORBANCE = 0,
  /* measured = sum amount_i * reduced reference_i + baseline: faster, exact
   * for weak bands only */
  FTSD_MODEL_LINEAR = 1
} ftsd_model;

/* Fills *options with the defaults: the overlap, every apodization, the
 * resolutions from the measured spacing, shifts within four times the
 * finest resolution, stretches within +-0.5 %, a baseline of degree 1;
 * shift, stretch, scale and baseline all free. */
FTSD_API void ftsd_match_options_init(ftsd_match_options* options);

/* The best fit with one apodization (the type keeps its older name for
 * source compatibility). Standard errors come from the Jacobian at the
 * optimum scaled by the residual variance; NaN where it cannot be
 * determined, 0 for a held parameter. */
typedef struct ftsd_match_window {
  int32_t apodization;      /* code 0..6 */
  double resolution;        /* R, cm-1 */
  double shift;             /* s, cm-1: places the reduced values where they belong */
  double scale;             /* times the reference's absorbance */
  double baseline;          /* absorbance */
  double resolution_error;  /* standard errors, in the same units */
  double shift_error;
  double scale_error;
  double baseline_error;
  double rms;               /* root mean square residual, absorbance */
  double r_squared;         /* 1 - residual sum of squares / total sum of squares */
  int32_t resolution_at_bound; /* 1: the best R lies on an end of the range searched */
  int32_t shift_at_bound;      /* 1: the best s lies on an end of the range searched */
  double resolution_step;   /* boxcar: the width in R (cm-1) of the step of 1/R between two
                               interferogram samples, within which the reduction is the same;
                               0 for the other apodizations */
  double stretch;           /* measured wavenumber = (1 + stretch) * reference's + shift */
  double stretch_error;
  int32_t stretch_at_bound; /* 1: the best stretch lies on an end of the range searched */
  double baseline_coefficients[4]; /* of u^0 .. u^3 (0 beyond the degree); [0] == baseline */
  double baseline_errors[4];
  const char* failure;      /* why this apodization has no fit (its figures are then 0);
                               NULL when it has one. Owned by ctx like the table */
  double centre_shift;      /* cm-1: the shift at the centre of the window fitted,
                               shift + stretch * centre, where it does not depend on the
                               stretch */
  double centre_shift_error;
  double fov;                 /* the field of view, mrad, its error and bound mark (0 when held) */
  double fov_error;
  int32_t fov_at_bound;
  double phase;               /* the phase error, rad */
  double phase_error;
  int32_t phase_at_bound;
  double modulation_loss;     /* the modulation loss */
  double modulation_loss_error;
  int32_t modulation_loss_at_bound;
} ftsd_match_window;

typedef enum ftsd_match_verdict {
  FTSD_MATCH_CLEAR = 0,     /* one apodization fits best, beyond what the noise allows */
  FTSD_MATCH_AMBIGUOUS = 1, /* the best two apodizations cannot be told apart */
  FTSD_MATCH_POOR = 2       /* even the best fit has R^2 below 0.85: no apodization is claimed */
} ftsd_match_verdict;

/* How far the reference explains the measured spectrum, by the best fit's R^2. */
typedef enum ftsd_match_grade {
  FTSD_GRADE_NONE = 0,      /* below 0.5: the reference does not describe the spectrum */
  FTSD_GRADE_WEAK = 1,      /* 0.5 to 0.85: a resemblance too weak to claim the substance */
  FTSD_GRADE_PARTIAL = 2,   /* 0.85 to 0.95: likely the substance, with something the model lacks */
  FTSD_GRADE_CLOSE = 3,     /* 0.95 to 0.99: the substance, with a small misfit */
  FTSD_GRADE_FULL = 4       /* 0.99 and above */
} ftsd_match_grade;

typedef struct ftsd_match_result {
  const ftsd_match_window* windows; /* one per apodization tried, in code order (window_count) */
  int32_t window_count;
  int32_t best;             /* index into windows */
  int32_t runner_up;        /* index into windows; == best when one apodization was tried */
  int32_t verdict;          /* an ftsd_match_verdict */
  double evidence;          /* independent_points * ln(SS runner-up / SS best); the runner-up
                               is ruled out above 10 */
  int32_t points;           /* measured points fitted */
  double window_low;        /* the wavenumbers fitted, cm-1 */
  double window_high;
  double measured_spacing;  /* cm-1 */
  double resolution_min;    /* the resolutions searched, cm-1 */
  double resolution_max;
  double max_shift;         /* the shifts at the window's centre searched, cm-1 (0 when held) */
  int32_t reductions;       /* backward transforms the search made */
  double job_shift;         /* the shift, cm-1, a parameter-file job over window_low ..
                               window_high needs for the best apodization's output to lie where
                               the fit placed it (at the window's centre: a job has no stretch) */
  double stretch_min;       /* the stretches searched (both 0 when held) */
  double stretch_max;
  int32_t baseline_degree;  /* -1: no baseline */
  double independent_points; /* n (1 - rho) / (1 + rho), rho the lag-one correlation of the best
                                fit's residuals: the points the evidence counts */
  double centre;            /* (window_low + window_high) / 2, cm-1: where centre_shift is given */
  int32_t grade;            /* an ftsd_match_grade */
  double shift_min;           /* the shifts searched at the window's centre (-max_shift and
                                 max_shift), or at both the shift held at 0 cm-1 */
  double shift_max;
  double fov_min;             /* the line-shape ranges searched (both ends the value held) */
  double fov_max;
  double phase_min;
  double phase_max;
  double modulation_loss_min;
  double modulation_loss_max;
} ftsd_match_result;

/* Matches the reference (ref_x, ref_y: ref_n points of absorbance, evenly
 * spaced, either order; ref_spacing as for ftsd_reduce, but 0 derives it
 * without checking each point) to the measured
 * spectrum (x, y: n points of absorbance, any order). options NULL: the
 * defaults; the window may be given high to low. An absorbance that is NaN
 * or +infinity (no absorbance: a transmittance at or below zero, as
 * ftsd_read's absorbance gives it) is taken as 6, the absorbance of the
 * transmittance floor 1e-6, with a warning naming the spectrum, as the
 * console tool floors a file's. Input with nothing to match (no overlap, a measured spectrum
 * coarser than the resolution range allows, a flat spectrum) returns
 * FTSD_ARGUMENT with a sentence saying why. The windows array belongs to
 * ctx until the next match on it. */
FTSD_API ftsd_status ftsd_match(ftsd_context* ctx, const double* ref_x, const double* ref_y,
                                int32_t ref_n, double ref_spacing, const double* x, const double* y,
                                int32_t n, const ftsd_match_options* options,
                                ftsd_match_result* out);

/* ----------------------------------------------------------------------
 * Quantifying the references in a measured spectrum
 *
 * One instrument (resolution, apodization, shift and stretch) shared by
 * every reference, one amount per reference and the baseline polynomial, in
 * the model options->model names. Amounts are not constrained: an absent
 * reference shows an amount near zero with its uncertainty.
 */

/* A reference: n points of absorbance, evenly spaced, either order;
 * spacing as for ftsd_reduce, but 0 derives it without checking each
 * point. */
typedef struct ftsd_reference {
  const double* x;
  const double* y;
  int32_t n;
  double spacing;
} ftsd_reference;

typedef struct ftsd_quantify_result {
  int32_t reference_count;
  const double* amounts;       /* one per reference, in their order */
  const double* amount_errors; /* standard uncertainties */
  int32_t apodization;         /* the apodization used (the best when all were tried) */
  double resolution;           /* cm-1 */
  double resolution_error;
  double shift;                /* cm-1: measured = (1 + stretch) * reference's + shift */
  double shift_error;
  double stretch;
  double stretch_error;
  int32_t resolution_at_bound; /* 1: on an end of the range searched */
  int32_t shift_at_bound;
  int32_t stretch_at_bound;
  int32_t baseline_degree;          /* -1: none */
  double baseline_coefficients[4];  /* of u^0 .. u^3, u from -1 to 1 across the window */
  double baseline_errors[4];
  double rms;                  /* root mean square residual, absorbance */
  double r_squared;
  int32_t model;               /* the ftsd_model fitted */
  int32_t points;              /* measured points fitted */
  double window_low;           /* their wavenumbers, cm-1 */
  double window_high;
  const double* x;             /* the fitted points' wavenumbers (points of them) */
  const double* measured;      /* the measured absorbance there */
  const double* fitted;        /* the model */
  const double* residual;      /* measured - fitted */
  const double* shares;        /* each reference's share: reference j's at
                                  shares[j * points + i] */
  double centre_shift;         /* cm-1: the shift at `centre`, shift + stretch * centre */
  double centre_shift_error;
  double centre;               /* (window_low + window_high) / 2, cm-1 */
  const int32_t* detected;     /* one per reference: 1 when its amount lies beyond three of its
                                  uncertainties from zero */
  double independent_points;   /* residuals counted as independent, n (1 - rho) / (1 + rho) for
                                  their lag-one correlation rho; the uncertainties count only
                                  these */
  double fov;                 /* the field of view, mrad, its error and bound mark (0 when held) */
  double fov_error;
  int32_t fov_at_bound;
  double phase;               /* the phase error, rad */
  double phase_error;
  int32_t phase_at_bound;
  double modulation_loss;     /* the modulation loss */
  double modulation_loss_error;
  int32_t modulation_loss_at_bound;
  double shift_min;           /* the shifts searched at the window's centre (-max_shift and
                                 max_shift), or at both the shift held at 0 cm-1 */
  double shift_max;
  double fov_min;             /* the line-shape ranges searched (both ends the value held) */
  double fov_max;
  double phase_min;
  double phase_max;
  double modulation_loss_min;
  double modulation_loss_max;
} ftsd_quantify_result;

/* Quantifies references[0..count-1] in the measured spectrum (x, y: n
 * points of absorbance, any order) with the options of a match (options
 * NULL: the defaults; apodization -1 tries every window and keeps the
 * best). NaN and +infinity absorbances are floored as ftsd_match floors
 * them. Input with nothing to fit returns FTSD_ARGUMENT with a sentence
 * saying why. The arrays belong to ctx until the next quantification on it. */
FTSD_API ftsd_status ftsd_quantify(ftsd_context* ctx, const ftsd_reference* references,
                                   int32_t count, const double* x, const double* y, int32_t n,
                                   const ftsd_match_options* options, ftsd_quantify_result* out);

/* ----------------------------------------------------------------------
 * Identifying a measured spectrum among a library's references
 *
 * The measurement's instrument is found once (the best screened reference
 * matched in full), every reference is reduced to it and fitted with an
 * amount and the baseline, and the references that together explain the
 * measurement are chosen by forward selection and fitted as
 * ftsd_quantify fits them. A single reference is identified when its R^2
 * reaches FTSD_IDENTIFIED_R_SQUARED; the references chosen are present
 * when their fit together reaches it.
 */

#define FTSD_IDENTIFIED_R_SQUARED 0.85

/* One reference at the measurement's instrument. */
typedef struct ftsd_identify_candidate {
  int32_t reference;          /* index into the references given */
  double r_squared;           /* its fit with an amount and the baseline (NaN: not fitted) */
  double amount;              /* times its absorbance (the linear form) */
  double amount_error;        /* standard uncertainty, counting independent residuals only */
  int32_t detected;           /* 1: the amount lies beyond three uncertainties from zero */
  double rms;                 /* root mean square residual, absorbance */
  double screening_r_squared; /* at the nominal instrument of the screening */
  const char* failure;        /* why it could not be fitted; NULL when it was. Owned by ctx */
} ftsd_identify_candidate;

typedef struct ftsd_identify_result {
  int32_t candidate_count;                   /* one per reference given */
  const ftsd_identify_candidate* candidates; /* the best R^2 first; those not fitted last */
  int32_t identified;             /* the reference that explains the measurement alone, or -1 */
  int32_t present_count;
  const int32_t* present;         /* the references present (indices), in the order of the
                                     mixture's amounts; none when they explain too little */
  int32_t explained;              /* 1: present_count > 0 */
  int32_t instrument_reference;   /* the reference the instrument was matched with */
  int32_t references_matched;     /* references matched in full */
  int32_t instrument_from_mixture; /* 1: refined with the mixture (no one reference explains) */
  int32_t apodization;            /* the instrument every candidate was ranked at */
  double resolution;              /* cm-1 */
  double shift;                   /* cm-1, at 0 cm-1 */
  double stretch;
  double centre_shift;            /* cm-1, at `centre` */
  double centre;
  int32_t mixture_fitted;         /* 1: `mixture` holds the fit of the references chosen */
  int32_t mixture_count;
  const int32_t* mixture_references; /* the references of `mixture`, in its order */
  ftsd_quantify_result mixture;   /* as ftsd_quantify gives it; its arrays owned by ctx */
} ftsd_identify_result;

/* Identifies the measured spectrum (x, y: n points of absorbance, any
 * order) among references[0..count-1] with the options of a match
 * (options NULL: the defaults) on `threads` threads (0: every core). NaN and
 * +infinity absorbances are floored as ftsd_match floors them; a reference
 * that cannot be fitted (outside the window, flat there) is a candidate
 * with its reason. Nothing to fit at all returns FTSD_ARGUMENT with a
 * sentence saying why. The arrays belong to ctx until the next
 * identification or quantification on it. */
FTSD_API ftsd_status ftsd_identify(ftsd_context* ctx, const ftsd_reference* references,
                                   int32_t count, const double* x, const double* y, int32_t n,
                                   const ftsd_match_options* options, int32_t threads,
                                   ftsd_identify_result* out);

/* ----------------------------------------------------------------------
 * Whole parameter-file jobs
 */

/* Runs the parameter file varnetto.dat in the folder `folder` (NULL or "":
 * the current one) exactly as the console tool would from inside that
 * folder, with its standard input at its end (no pause or wait ever
 * blocks), and keeps what it writes to standard output and standard error
 * (see ftsd_job_output). *exit_status receives the tool's exit status (0
 * after the plain stop, 1 after a failure). Returns FTSD_OK whenever the
 * job ran, whatever its exit status; FTSD_ARGUMENT or FTSD_MEMORY when it
 * could not start. */
FTSD_API ftsd_status ftsd_run_job(ftsd_context* ctx, const char* folder, int* exit_status);

/* The bytes the last job on ctx wrote to standard output (stream 1) or
 * standard error (stream 2); *size (if not NULL) receives their count. The
 * text is NUL-terminated; owned by ctx until the next job on it. Other
 * streams, or no job yet: "". */
FTSD_API const char* ftsd_job_output(const ftsd_context* ctx, int stream, size_t* size);

#ifdef __cplusplus
}
#endif

#endif /* FTSDEGRADE_H */
