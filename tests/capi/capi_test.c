/* The C interface called from C: each call's main path and its failures,
 * each failure with its status and text, after which the process and the
 * context go on working. */
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "ftsdegrade.h"

#define E2E FTSD_E2E_DATA "/"
#define WORK FTSD_WORK "/"
#define READERS FTSD_READERS_DATA "/"

static ftsd_context* new_context(void) {
  ftsd_context* ctx = ftsd_context_new();
  if (ctx == NULL) {
    fprintf(stderr, "no context\n");
    exit(2);
  }
  return ctx;
}

static ftsd_settings settings_for(double res, int apod, double low, double high) {
  ftsd_settings s;
  ftsd_settings_init(&s);
  s.resolution = res;
  s.apodization = apod;
  s.window_low = low;
  s.window_high = high;
  return s;
}

/* A copy of a read spectrum's arrays (the context's arrays change with the next read). */
struct points {
  double* x;
  double* y;
  int32_t n;
  double spacing;
};

static struct points copy_points(const ftsd_spectrum* s) {
  struct points p;
  p.n = s->n;
  p.spacing = s->spacing;
  p.x = malloc(sizeof(double) * (size_t)s->n);
  p.y = malloc(sizeof(double) * (size_t)s->n);
  if (p.x == NULL || p.y == NULL) exit(2);
  memcpy(p.x, s->x, sizeof(double) * (size_t)s->n);
  memcpy(p.y, s->y, sizeof(double) * (size_t)s->n);
  return p;
}

static void free_points(struct points* p) {
  free(p->x);
  free(p->y);
}

static void version(void) {
  /* One version everywhere: project() in CMakeLists.txt, the library, the
   * header's numbers. */
  char from_header[32];
  snprintf(from_header, sizeof from_header, "%d.%d.%d", FTSD_VERSION_MAJOR, FTSD_VERSION_MINOR,
           FTSD_VERSION_PATCH);
  CHECK(strcmp(ftsd_version(), FTSD_PROJECT_VERSION) == 0);
  CHECK(strcmp(from_header, FTSD_PROJECT_VERSION) == 0);
}

static void apodization_names(void) {
  static const struct {
    const char* name;
    int code;
  } table[] = {
      {"boxcar", 0},          {"triangle", 1},           {"hamming", 2},
      {"blackman-harris", 3}, {"norton-beer-weak", 4},   {"norton-beer-medium", 5},
      {"norton-beer-strong", 6}, {"Norton_Beer_Medium", 5}, {"BOXCAR", 0},
      {"gauss", -1},          {"", -1},                  {"norton-beer", -1},
      {"boxcar ", -1},        {"a-name-much-longer-than-any-window-name", -1},
      /* The names scipy.signal.windows gives the same windows. */
      {"triang", 1},          {"blackmanharris", 3},     {"BlackmanHarris", 3},
  };
  size_t i;
  for (i = 0; i < sizeof table / sizeof table[0]; ++i) {
    CHECK(ftsd_apodization_code(table[i].name) == table[i].code);
    if (table[i].code >= 0) {
      CHECK(ftsd_apodization_code(ftsd_apodization_name(table[i].code)) == table[i].code);
    }
  }
  CHECK(ftsd_apodization_code(NULL) == -1);
  CHECK(ftsd_apodization_name(7) == NULL);
  CHECK(ftsd_apodization_name(-1) == NULL);
  CHECK(ftsd_max_points() == FTSD_MAX_POINTS);
}

/* The layout the library reports is this header's, compiled here: each
 * structure's size, its number of members and one member at its offset, and
 * the ends of the lists. */
static void struct_layout(void) {
  static const struct {
    const char* type;
    size_t size;
    int32_t members;
    int32_t index;
    const char* member;
    size_t offset;
    size_t member_size;
  } table[] = {
      {"ftsd_spectrum", sizeof(ftsd_spectrum), 9, 4, "comment", offsetof(ftsd_spectrum, comment), 131},
      {"ftsd_file_spectrum", sizeof(ftsd_file_spectrum), 9, 8, "title", offsetof(ftsd_file_spectrum, title),
       sizeof(const char*)},
      {"ftsd_settings", sizeof(ftsd_settings), 16, 15, "modulation_loss",
       offsetof(ftsd_settings, modulation_loss), sizeof(double)},
      {"ftsd_result", sizeof(ftsd_result), 8, 7, "backward_length", offsetof(ftsd_result, backward_length),
       sizeof(int32_t)},
      {"ftsd_write_options", sizeof(ftsd_write_options), 11, 10, "minute", offsetof(ftsd_write_options, minute),
       sizeof(int32_t)},
      {"ftsd_export_info", sizeof(ftsd_export_info), 8, 0, "size", 0, sizeof(size_t)},
      {"ftsd_line_shape", sizeof(ftsd_line_shape), 4, 3, "fwhm", offsetof(ftsd_line_shape, fwhm), sizeof(double)},
      {"ftsd_match_options", sizeof(ftsd_match_options), 23, 14, "model", offsetof(ftsd_match_options, model),
       sizeof(int32_t)},
      {"ftsd_match_window", sizeof(ftsd_match_window), 31, 18, "baseline_errors",
       offsetof(ftsd_match_window, baseline_errors), 4 * sizeof(double)},
      {"ftsd_match_result", sizeof(ftsd_match_result), 29, 20, "grade", offsetof(ftsd_match_result, grade),
       sizeof(int32_t)},
      {"ftsd_reference", sizeof(ftsd_reference), 4, 3, "spacing", offsetof(ftsd_reference, spacing), sizeof(double)},
      {"ftsd_quantify_result", sizeof(ftsd_quantify_result), 49, 26, "shares", offsetof(ftsd_quantify_result, shares),
       sizeof(const double*)},
      {"ftsd_identify_candidate", sizeof(ftsd_identify_candidate), 8, 7, "failure",
       offsetof(ftsd_identify_candidate, failure), sizeof(const char*)},
      {"ftsd_identify_result", sizeof(ftsd_identify_result), 19, 18, "mixture",
       offsetof(ftsd_identify_result, mixture), sizeof(ftsd_quantify_result)},
  };
  const size_t count = sizeof table / sizeof table[0];
  size_t i;
  for (i = 0; i < count; ++i) {
    size_t offset = 1, size = 0;
    const char* name = ftsd_struct_name((int32_t)i);
    CHECK(name != NULL && strcmp(name, table[i].type) == 0);
    CHECK(ftsd_struct_member(table[i].type, -1, &offset, &size) != NULL);
    CHECK(offset == 0 && size == table[i].size);
    name = ftsd_struct_member(table[i].type, table[i].index, &offset, &size);
    CHECK(name != NULL && strcmp(name, table[i].member) == 0);
    CHECK(offset == table[i].offset && size == table[i].member_size);
    CHECK(ftsd_struct_member(table[i].type, table[i].members - 1, NULL, NULL) != NULL);
    CHECK(ftsd_struct_member(table[i].type, table[i].members, NULL, NULL) == NULL);
  }
  CHECK(ftsd_struct_name((int32_t)count) == NULL);
  CHECK(ftsd_struct_name(-1) == NULL);
  CHECK(ftsd_struct_member("ftsd_nothing", -1, NULL, NULL) == NULL);
  CHECK(ftsd_struct_member(NULL, 0, NULL, NULL) == NULL);
  CHECK(ftsd_struct_member("ftsd_result", -2, NULL, NULL) == NULL);
}

/* The format table: each read file's format is the one whose suffix ends
 * its name; every format has a label and a suffix list that ends. */
static void format_table(void) {
  static const struct {
    const char* path;
    const char* suffix;
  } files[] = {
      {READERS "warned/lagging.jdx", ".jdx"},
      {READERS "noisy_edge.csv", ".csv"},
      {READERS "hcl_percent_transmittance.spc", ".spc"},
  };
  ftsd_context* ctx = new_context();
  ftsd_file_spectrum f;
  size_t i;
  int count = 0;
  while (ftsd_format_name(count) != NULL) {
    int k = 0;
    CHECK(ftsd_format_label(count) != NULL);
    while (ftsd_format_suffix(count, k) != NULL) CHECK(ftsd_format_suffix(count, k++)[0] == '.');
    CHECK(k > 0);
    ++count;
  }
  CHECK(count >= 3);
  CHECK(ftsd_format_label(count) == NULL && ftsd_format_name(-1) == NULL);
  CHECK(ftsd_format_suffix(0, -1) == NULL && ftsd_format_suffix(count, 0) == NULL);
  for (i = 0; i < sizeof files / sizeof files[0]; ++i) {
    int format = -1;
    int j;
    for (j = 0; j < count && format < 0; ++j) {
      int k;
      for (k = 0; ftsd_format_suffix(j, k) != NULL; ++k)
        if (strcmp(ftsd_format_suffix(j, k), files[i].suffix) == 0) format = j;
    }
    CHECK(format >= 0);
    CHECK_STATUS(ctx, ftsd_read(ctx, files[i].path, &f), FTSD_OK);
    CHECK(format >= 0 && strcmp(f.format, ftsd_format_name(format)) == 0);
  }
  ftsd_context_free(ctx);
}

static void read_file_and_bytes(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  const char* path = E2E "win0_boxcar_equal/work/co_0p12.spc";
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, path, &s), FTSD_OK);
  CHECK(s.n > 100);
  CHECK(s.xtype == 1);
  CHECK(fabs(s.x[1] - s.x[0] - s.spacing) < 1e-6);
  CHECK(s.comment[130] == '\0');
  {
    struct points p = copy_points(&s);
    FILE* f = fopen(path, "rb");
    unsigned char* bytes = malloc(1 << 22);
    size_t size;
    ftsd_spectrum m;
    CHECK(f != NULL && bytes != NULL);
    if (f != NULL && bytes != NULL) {
      size = fread(bytes, 1, 1 << 22, f);
      CHECK_STATUS(ctx, ftsd_read_spc_bytes(ctx, bytes, size, "co.spc", &m), FTSD_OK);
      CHECK(m.n == p.n && m.spacing == p.spacing);
      CHECK(memcmp(m.x, p.x, sizeof(double) * (size_t)p.n) == 0);
      CHECK(memcmp(m.y, p.y, sizeof(double) * (size_t)p.n) == 0);
      /* A file cut inside its header: a failure naming the given name. */
      CHECK(ftsd_read_spc_bytes(ctx, bytes, 100, "cut.spc", &m) != FTSD_OK);
      CHECK(ftsd_last_status(ctx) != FTSD_OK);
      CHECK(m.n == 0);
    }
    if (f != NULL) fclose(f);
    free(bytes);
    free_points(&p);
  }
  ftsd_context_free(ctx);
}

static void missing_file(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, WORK "no-such-file.spc", &s), FTSD_IO);
  CHECK(ftsd_error_number(ctx) == 6416);
  CHECK(strncmp(ftsd_error_text(ctx), "cannot open ", 12) == 0);
  CHECK(ends_with(ftsd_error_text(ctx), "no-such-file.spc: file not found"));
  CHECK(ends_with(ftsd_error_file(ctx), "no-such-file.spc"));
  /* The context works on, and a success clears the failure. */
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "iscale1/work/sc.spc", &s), FTSD_OK);
  CHECK(ftsd_error_number(ctx) == 0 && ftsd_error_text(ctx)[0] == '\0');
  ftsd_context_free(ctx);
}

static void refused_files(void) {
  static const struct {
    const char* path;
    ftsd_status status;
    const char* text;  /* the text ends with this */
    const char* record; /* a record before the text */
  } table[] = {
      {E2E "refuse_flag02/work/cgram.spc", FTSD_FORMAT, "this file format is not supported",
       "cgram.spc: "},
      {E2E "refuse_msb_4c/work/msb.spc", FTSD_FORMAT,
       "new format with the most significant byte first is not supported", "msb.spc: "},
      {E2E "refuse_one_point/work/single.spc", FTSD_RANGE, "single.spc", "fewer than 2 points"},
  };
  size_t i;
  ftsd_context* ctx = new_context();
  for (i = 0; i < sizeof table / sizeof table[0]; ++i) {
    ftsd_spectrum s;
    CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, table[i].path, &s), table[i].status);
    CHECK(ends_with(ftsd_error_text(ctx), table[i].text));
    CHECK_CONTAINS(ftsd_error_text(ctx), table[i].record);
    CHECK(strpbrk(ftsd_error_text(ctx), "\r\n") == NULL);
    CHECK(ftsd_error_number(ctx) == 0);
  }
  ftsd_context_free(ctx);
}

/* Points off the spacing's grid are the caller's argument, said so. */
static void uneven_spacing(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  ftsd_result r;
  struct points p;
  ftsd_settings set = settings_for(1.0, FTSD_TRIANGLE, 2050.0, 2250.0);
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "triangle_shift/work/co_band.spc", &s), FTSD_OK);
  p = copy_points(&s);
  p.x[p.n / 2] += 0.45 * p.spacing;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_ARGUMENT);
  CHECK(strncmp(ftsd_error_text(ctx), "x is not equally spaced", 23) == 0);
  free_points(&p);
  ftsd_context_free(ctx);
}

/* A shift of half the transformed band or more would wrap around: refused as
 * out of range, naming the largest the reduction allows. */
static void shift_beyond_the_band(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  ftsd_result r;
  struct points p;
  ftsd_settings set = settings_for(1.0, FTSD_TRIANGLE, 2050.0, 2250.0);
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "triangle_shift/work/co_band.spc", &s), FTSD_OK);
  p = copy_points(&s);
  set.shift = 1e30;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_RANGE);
  CHECK_CONTAINS(ftsd_error_text(ctx), "shift 1e+30 cm-1 exceeds the largest allowed");
  CHECK(strpbrk(ftsd_error_text(ctx), "\r\n") == NULL);
  set.shift = 0.5;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  free_points(&p);
  ftsd_context_free(ctx);
}

/* A read's warnings come with their count and text; a transmittance is
 * reduced as it is, and points without absorbance are written at the floor
 * with a warning, or refused as out of range with no floor. */
static void warnings_and_transmittance(void) {
  ftsd_context* ctx = new_context();
  ftsd_file_spectrum f;
  ftsd_result r;
  struct points p;
  ftsd_settings set = settings_for(4.0, FTSD_BOXCAR, 258.0, 267.0);
  int32_t i;
  CHECK_STATUS(ctx, ftsd_read(ctx, READERS "warned/lagging.jdx", &f), FTSD_OK);
  CHECK(f.n == 10 && strcmp(f.y_units, "absorbance-coefficient") == 0);
  CHECK(ftsd_warning_count(ctx) == 1);
  CHECK_CONTAINS(ftsd_warning_text(ctx, 0), "from line 13 on, by up to 1 point");
  CHECK(ftsd_warning_text(ctx, 1) == NULL && ftsd_warning_text(ctx, -1) == NULL);
  /* The spectrum of a file of several, by its number. */
  CHECK_STATUS(ctx, ftsd_read_block(ctx, READERS "several_spectra.jdx", 3, &f), FTSD_OK);
  CHECK(f.n == 3 && f.x[0] == 2300.0 && strcmp(f.title, "CO2") == 0 && strcmp(f.y_units, "transmittance") == 0);
  CHECK_CONTAINS(ftsd_warning_text(ctx, 0), "the 3rd (line 29, CO2) is read");
  CHECK_STATUS(ctx, ftsd_read_block(ctx, READERS "several_spectra.jdx", 4, &f), FTSD_FORMAT);
  CHECK_STATUS(ctx, ftsd_read_block(ctx, READERS "several_spectra.jdx", -1, &f), FTSD_ARGUMENT);
  CHECK_STATUS(ctx, ftsd_read(ctx, READERS "warned/negative_noise.jdx", &f), FTSD_OK);
  CHECK(ftsd_warning_count(ctx) == 0);
  CHECK(strcmp(f.y_units, "transmittance") == 0 && f.y[0] == 0.0 && f.y[2] == -7e-4);
  CHECK(isnan(f.absorbance[0]) && f.absorbance[3] == -log10(f.y[3]));
  p.n = f.n;
  p.x = malloc(sizeof(double) * (size_t)p.n);
  p.y = malloc(sizeof(double) * (size_t)p.n);
  CHECK(p.x != NULL && p.y != NULL);
  memcpy(p.x, f.x, sizeof(double) * (size_t)p.n);
  memcpy(p.y, f.y, sizeof(double) * (size_t)p.n);
  set.transmittance = 1;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, 0.0, &set, &r), FTSD_OK);
  CHECK(ftsd_warning_count(ctx) == 1);
  CHECK_CONTAINS(ftsd_warning_text(ctx, 0), "1 output point from 260.0000 to 260.0000 cm-1");
  for (i = 0; i < r.n; ++i) CHECK(isfinite(r.y[i]) && r.y[i] <= 6.0);
  CHECK(r.y[1] == 6.0);
  set.min_transmittance = 0.0;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, 0.0, &set, &r), FTSD_RANGE);
  CHECK(ftsd_warning_count(ctx) == 0);
  free_points(&p);
  ftsd_context_free(ctx);
}

static void status_names(void) {
  CHECK(strcmp(ftsd_status_name(FTSD_OK), "FTSD_OK") == 0);
  CHECK(strcmp(ftsd_status_name(FTSD_FORMAT), "FTSD_FORMAT") == 0);
  CHECK(strcmp(ftsd_status_name(FTSD_CAPACITY), "FTSD_CAPACITY") == 0);
  CHECK(strcmp(ftsd_status_name(FTSD_RANGE), "FTSD_RANGE") == 0);
  CHECK(strcmp(ftsd_status_name((ftsd_status)99), "FTSD_UNKNOWN") == 0);
}

/* A plan longer than the console run's 133000 points: the library's storage
 * grows with it. */
static void no_fixed_capacity(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  ftsd_result r;
  struct points p;
  int32_t i;
  ftsd_settings set = settings_for(0.1, FTSD_TRIANGLE, 500.0, 4500.0);
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "capacity_error/work/wide.spc", &s), FTSD_OK);
  p = copy_points(&s);
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.forward_length == 262144 || r.backward_length == 262144);
  CHECK(r.n > 2);
  for (i = 1; i < r.n; ++i) CHECK(r.x[i] > r.x[i - 1] && isfinite(r.y[i]));
  /* A coarser resolution on the same context. */
  set.resolution = 2.0;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.n > 0);
  free_points(&p);
  ftsd_context_free(ctx);
}

static void math_report(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  ftsd_result r;
  struct points p;
  ftsd_settings set = settings_for(0.5, FTSD_TRIANGLE, 2050.0, 2250.0);
  set.scale = 1;
  set.scale_factor1 = -100000.0;
  set.scale_factor2 = 1.0;
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "pow_overflow_M6203/work/sc.spc", &s), FTSD_OK);
  p = copy_points(&s);
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_MATH);
  CHECK(ftsd_error_number(ctx) == 6203);
  CHECK(strcmp(ftsd_error_text(ctx), "**: OVERFLOW error") == 0);
  /* Writing a non-finite ordinate is the writer's M report. */
  {
    double x[3] = {1.0, 2.0, 3.0};
    double y[3] = {0.0, 1.0, 0.0};
    size_t size = 0;
    unsigned char buffer[600];
    y[1] = HUGE_VAL;
    CHECK_STATUS(ctx, ftsd_encode_spc(ctx, x, y, 3, 1.0, NULL, buffer, sizeof buffer, &size),
                 FTSD_MATH);
    CHECK_CONTAINS(ftsd_error_text(ctx), "floating-point error: ");
  }
  free_points(&p);
  ftsd_context_free(ctx);
}

static void bad_arguments(void) {
  ftsd_context* ctx = new_context();
  double x[4] = {1000.0, 1001.0, 1002.0, 1003.0};
  double y[4] = {0.1, 0.2, 0.3, 0.4};
  ftsd_settings good = settings_for(1.0, FTSD_BOXCAR, 1000.0, 1003.0);
  ftsd_settings unset = good, bad_code = good, nan_res = good, zero_res = good,
                inf_shift = good, bad_flag = good, nan_factor = good;
  ftsd_result r;
  ftsd_spectrum s;
  ftsd_line_shape ls;
  int exit_status = 0;
  size_t size = 0;
  unset.size = 0;
  bad_code.apodization = 7;
  nan_res.resolution = NAN;
  zero_res.resolution = 0.0;
  inf_shift.shift = INFINITY;
  bad_flag.adjust_resolution = 2;
  nan_factor.scale = 1;
  nan_factor.scale_factor2 = NAN;
  {
    const struct {
      const char* what;
      ftsd_status status;
      const char* text;
    } table[] = {
        {"null x", ftsd_reduce(ctx, NULL, y, 4, 0.0, &good, &r), "null"},
        {"null y", ftsd_reduce(ctx, x, NULL, 4, 0.0, &good, &r), "null"},
        {"null settings", ftsd_reduce(ctx, x, y, 4, 0.0, NULL, &r), "null"},
        {"null result", ftsd_reduce(ctx, x, y, 4, 0.0, &good, NULL), "null"},
        {"negative n", ftsd_reduce(ctx, x, y, -4, 0.0, &good, &r), "n must"},
        {"one point", ftsd_reduce(ctx, x, y, 1, 0.0, &good, &r), "n must"},
        {"settings not from init", ftsd_reduce(ctx, x, y, 4, 0.0, &unset, &r), "init"},
        {"code 7", ftsd_reduce(ctx, x, y, 4, 0.0, &bad_code, &r), "apodization"},
        {"NaN resolution", ftsd_reduce(ctx, x, y, 4, 0.0, &nan_res, &r), "resolution"},
        {"zero resolution", ftsd_reduce(ctx, x, y, 4, 0.0, &zero_res, &r), "resolution"},
        {"infinite shift", ftsd_reduce(ctx, x, y, 4, 0.0, &inf_shift, &r), "shift"},
        {"flag 2", ftsd_reduce(ctx, x, y, 4, 0.0, &bad_flag, &r), "adjust"},
        {"NaN factor", ftsd_reduce(ctx, x, y, 4, 0.0, &nan_factor, &r), "scale"},
        {"wrong-signed spacing", ftsd_reduce(ctx, x, y, 4, -1.0, &good, &r), "spacing"},
        {"null path", ftsd_read_spc_file(ctx, NULL, &s), "null"},
        {"empty path", ftsd_read_spc_file(ctx, "", &s), "empty"},
        {"null bytes", ftsd_read_spc_bytes(ctx, NULL, 10, "m", &s), "null"},
        {"write n 0", ftsd_write_spc(ctx, WORK "w.spc", x, y, 0, 1.0, NULL), "n must"},
        {"write null path", ftsd_write_spc(ctx, NULL, x, y, 4, 1.0, NULL), "path"},
        {"encode null size", ftsd_encode_spc(ctx, x, y, 4, 1.0, NULL, NULL, 0, NULL), "size"},
        {"line shape code", ftsd_line_shape_compute(ctx, 1.0, 9, 0.1, &ls), "apodization"},
        {"line shape spacing", ftsd_line_shape_compute(ctx, 1.0, 0, 0.0, &ls), "spacing"},
        {"line shape too fine", ftsd_line_shape_compute(ctx, 1.0, 0, 1e-6, &ls), "spacing"},
        {"line shape resolution", ftsd_line_shape_compute(ctx, -1.0, 0, 0.1, &ls), "resolution"},
        {"job status", ftsd_run_job(ctx, WORK, NULL), "exit_status"},
    };
    size_t i;
    for (i = 0; i < sizeof table / sizeof table[0]; ++i) {
      if (table[i].status != FTSD_ARGUMENT) {
        fprintf(stderr, "%s: status %d\n", table[i].what, (int)table[i].status);
        ++check_failures;
      }
    }
    /* The text of the last one is kept; check each text by repeating the call. */
    CHECK_STATUS(ctx, ftsd_reduce(ctx, x, y, 4, 0.0, &unset, &r), FTSD_ARGUMENT);
    CHECK_CONTAINS(ftsd_error_text(ctx), "settings not filled by ftsd_settings_init");
    CHECK(ftsd_last_status(ctx) == FTSD_ARGUMENT && ftsd_error_number(ctx) == 0);
    CHECK_STATUS(ctx, ftsd_reduce(ctx, x, y, -4, 0.0, &good, &r), FTSD_ARGUMENT);
    CHECK_CONTAINS(ftsd_error_text(ctx), "n must be at least 2");
  }
  /* Without a context: a status, never a crash. */
  CHECK(ftsd_reduce(NULL, x, y, 4, 0.0, &good, &r) == FTSD_ARGUMENT);
  CHECK(ftsd_last_status(NULL) == FTSD_ARGUMENT);
  CHECK(ftsd_error_text(NULL) != NULL);
  CHECK(ftsd_run_job(NULL, WORK, &exit_status) == FTSD_ARGUMENT);
  CHECK(ftsd_job_output(NULL, 1, &size)[0] == '\0' && size == 0);
  ftsd_context_free(NULL);
  /* The context goes on: the name resolves, a good call succeeds. */
  CHECK_STATUS(ctx, ftsd_line_shape_compute(ctx, 1.0, 6, 0.1, &ls), FTSD_OK);
  ftsd_context_free(ctx);
}

/* Reducing never touches the caller's arrays, and a spectrum given from
 * high to low wavenumber gives the same output as the same one ascending. */
static void reduce_keeps_input_and_order(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  ftsd_result r;
  struct points p, down;
  ftsd_settings set = settings_for(1.0, FTSD_NORTON_BEER_MEDIUM, 2050.0, 2250.0);
  double* out_x;
  double* out_y;
  int32_t n, i;
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "triangle_shift/work/co_band.spc", &s), FTSD_OK);
  p = copy_points(&s);
  down = copy_points(&s);
  for (i = 0; i < p.n; ++i) {
    down.x[i] = p.x[p.n - 1 - i];
    down.y[i] = p.y[p.n - 1 - i];
  }
  down.spacing = -p.spacing;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.n > 10);
  CHECK(r.x[0] >= 2050.0 - 1.0 && r.x[r.n - 1] <= 2250.0 + 1.0);
  CHECK(fabs(r.output_spacing * 2.0 - 1.0) < 0.1);
  n = r.n;
  out_x = malloc(sizeof(double) * (size_t)n);
  out_y = malloc(sizeof(double) * (size_t)n);
  if (out_x == NULL || out_y == NULL) exit(2);
  memcpy(out_x, r.x, sizeof(double) * (size_t)n);
  memcpy(out_y, r.y, sizeof(double) * (size_t)n);
  /* The caller's arrays are as read. */
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "triangle_shift/work/co_band.spc", &s), FTSD_OK);
  CHECK(memcmp(s.x, p.x, sizeof(double) * (size_t)p.n) == 0);
  CHECK(memcmp(s.y, p.y, sizeof(double) * (size_t)p.n) == 0);
  CHECK_STATUS(ctx, ftsd_reduce(ctx, down.x, down.y, down.n, down.spacing, &set, &r), FTSD_OK);
  CHECK(r.n == n);
  if (r.n == n) {
    CHECK(memcmp(r.x, out_x, sizeof(double) * (size_t)n) == 0);
    CHECK(memcmp(r.y, out_y, sizeof(double) * (size_t)n) == 0);
  }
  CHECK(down.x[0] > down.x[1]);
  /* The apodization by name is the apodization by code. */
  set.apodization = ftsd_apodization_code("Norton-Beer-Medium");
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.n == n && memcmp(r.y, out_y, sizeof(double) * (size_t)n) == 0);
  free(out_x);
  free(out_y);
  free_points(&p);
  free_points(&down);
  ftsd_context_free(ctx);
}

static void write_and_encode(void) {
  ftsd_context* ctx = new_context();
  double x[5] = {1000.0, 1000.5, 1001.0, 1001.5, 1002.0};
  double y[5] = {0.0, 0.25, 1.0, 0.25, -0.125};
  ftsd_write_options o;
  ftsd_spectrum s;
  size_t size = 0, size2 = 0;
  unsigned char* a;
  unsigned char small[16];
  int i;
  ftsd_write_options_init(&o);
  o.comment = "written by the C interface test";
  o.comment_size = (size_t)-1;
  o.year = 2001;
  o.month = 2;
  o.day = 3;
  o.hour = 4;
  o.minute = 5;
  CHECK_STATUS(ctx, ftsd_encode_spc(ctx, x, y, 5, 0.5, &o, NULL, 0, &size), FTSD_OK);
  CHECK(size == 256 + 4 * 5);
  CHECK_STATUS(ctx, ftsd_encode_spc(ctx, x, y, 5, 0.5, &o, small, sizeof small, &size2),
               FTSD_BUFFER);
  CHECK(size2 == size);
  a = malloc(size);
  if (a == NULL) exit(2);
  CHECK_STATUS(ctx, ftsd_encode_spc(ctx, x, y, 5, 0.5, &o, a, size, &size2), FTSD_OK);
  CHECK_STATUS(ctx, ftsd_write_spc(ctx, WORK "written.spc", x, y, 5, 0.5, &o), FTSD_OK);
  {
    /* The file holds the encoded bytes. */
    FILE* f = fopen(WORK "written.spc", "rb");
    unsigned char b[1024];
    size_t got = f ? fread(b, 1, sizeof b, f) : 0;
    CHECK(got == size && memcmp(a, b, size) == 0);
    if (f) fclose(f);
  }
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, WORK "written.spc", &s), FTSD_OK);
  CHECK(s.n == 5 && s.xtype == 1 && s.ytype == 2);
  CHECK(strcmp(s.comment, "written by the C interface test") == 0);
  for (i = 0; i < 5 && s.n == 5; ++i) {
    CHECK(fabs(s.x[i] - x[i]) < 1e-4);
    CHECK(fabs(s.y[i] - y[i]) < 1e-8);
  }
  /* A folder that does not exist: the open's F report, naming the file. */
  CHECK_STATUS(ctx, ftsd_write_spc(ctx, WORK "no-such-folder/w.spc", x, y, 5, 0.5, &o),
               FTSD_IO);
  CHECK_CONTAINS(ftsd_error_text(ctx), "cannot open ");
  CHECK_CONTAINS(ftsd_error_text(ctx), "no-such-folder/w.spc: ");
  /* A spectrum that is not absorbance is written, but not read back. */
  o.ytype = -128;
  CHECK_STATUS(ctx, ftsd_write_spc(ctx, WORK "transmittance.spc", x, y, 5, 0.5, &o), FTSD_OK);
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, WORK "transmittance.spc", &s), FTSD_FORMAT);
  CHECK(ends_with(ftsd_error_text(ctx), "transmittance.spc: holds transmittance, not absorbance"));
  /* Options not filled by their init are refused. */
  o.size = 0;
  CHECK_STATUS(ctx, ftsd_write_spc(ctx, WORK "w.spc", x, y, 5, 0.5, &o), FTSD_ARGUMENT);
  free(a);
  ftsd_context_free(ctx);
}

/* The whole of a small file, NUL-terminated, or "" when it cannot be read. */
static const char* file_text(const char* path) {
  static char text[4096];
  FILE* f = fopen(path, "rb");
  size_t got = f ? fread(text, 1, sizeof text - 1, f) : 0;
  if (f) fclose(f);
  text[got] = '\0';
  return text;
}

static void text_exports(void) {
  ftsd_context* ctx = new_context();
  double x[4] = {1000.0, 1000.5, 1001.0, 1001.5};
  double y[4] = {0.1, 0.25, 1e-7, -0.125};
  ftsd_export_info info;
  const char* jdx;
  CHECK_STATUS(ctx, ftsd_write_csv(ctx, WORK "e.csv", x, y, 4), FTSD_OK);
  CHECK(strcmp(file_text(WORK "e.csv"),
               "wavenumber_cm-1,absorbance\n1000,0.1\n1000.5,0.25\n1001,1e-07\n1001.5,-0.125\n") ==
        0);
  ftsd_export_info_init(&info);
  info.input_name = "band.spc";
  info.comment = "a comment";
  info.resolution = 2.0;
  info.apodization = FTSD_HAMMING;
  info.window_low = 1000.0;
  info.window_high = 1001.5;
  CHECK_STATUS(ctx, ftsd_write_jcamp(ctx, WORK "e.jdx", x, y, 4, &info), FTSD_OK);
  jdx = file_text(WORK "e.jdx");
  CHECK(strncmp(jdx, "##TITLE= band.spc", 17) == 0);
  CHECK_CONTAINS(jdx, "\n##$APODIZATION= Hamming\n");
  CHECK_CONTAINS(jdx, "\n##$INPUT COMMENT= a comment\n");
  CHECK_CONTAINS(jdx, "\n##NPOINTS= 4\n");
  CHECK(ends_with(jdx, "\n##END=\n"));
  /* Failures: an unwritable file, info not from its init, too few points. */
  CHECK_STATUS(ctx, ftsd_write_csv(ctx, WORK "no-such-folder/e.csv", x, y, 4), FTSD_IO);
  CHECK(ftsd_error_number(ctx) > 0);
  CHECK_CONTAINS(ftsd_error_text(ctx), "no-such-folder/e.csv");
  CHECK_STATUS(ctx, ftsd_write_jcamp(ctx, WORK "e.jdx", x, y, 1, &info), FTSD_ARGUMENT);
  info.apodization = 7;
  CHECK_STATUS(ctx, ftsd_write_jcamp(ctx, WORK "e.jdx", x, y, 4, &info), FTSD_ARGUMENT);
  info.size = 0;
  CHECK_STATUS(ctx, ftsd_write_jcamp(ctx, WORK "e.jdx", x, y, 4, &info), FTSD_ARGUMENT);
  CHECK_STATUS(ctx, ftsd_write_csv(ctx, NULL, x, y, 4), FTSD_ARGUMENT);
  CHECK_STATUS(ctx, ftsd_write_csv(ctx, WORK "e.csv", x, y, 0), FTSD_ARGUMENT);
  ftsd_context_free(ctx);
}

static void line_shape(void) {
  static const struct {
    int code;
    double fwhm_l; /* FWHM times L */
  } table[] = {{0, 0.603355}, {1, 0.885893}, {2, 0.910477}, {3, 1.136976},
               {4, 0.676767}, {5, 0.782004}, {6, 0.905687}};
  ftsd_context* ctx = new_context();
  size_t i;
  for (i = 0; i < sizeof table / sizeof table[0]; ++i) {
    ftsd_line_shape ls;
    const double res = 0.5, L = 1.0 / res;
    int32_t k, c;
    CHECK_STATUS(ctx, ftsd_line_shape_compute(ctx, res, table[i].code, res / 50.0, &ls), FTSD_OK);
    c = ls.n / 2;
    CHECK(ls.n % 2 == 1 && ls.offset[c] == 0.0 && ls.shape[c] == 1.0);
    CHECK(fabs(ls.offset[ls.n - 1] - 5.0 / L) < res / 50.0);
    for (k = 1; k <= c; ++k) CHECK(ls.shape[c + k] == ls.shape[c - k]);
    CHECK(fabs(ls.fwhm * L / table[i].fwhm_l - 1.0) < 0.005);
  }
  {
    /* The instrument's shape: without fov, phase and loss the same samples;
     * a field of view reaches below by its box, nu (1 - cos(fov/2)); the
     * settings' window is not read. */
    ftsd_settings s = settings_for(0.5, 4, 0.0, 0.0);
    ftsd_line_shape plain, ls;
    double box = 2000.0 * (1.0 - cos(0.02));
    double* kept;
    int32_t k;
    CHECK_STATUS(ctx, ftsd_line_shape_compute(ctx, 0.5, 4, 0.01, &plain), FTSD_OK);
    kept = malloc(sizeof(double) * (size_t)plain.n);
    memcpy(kept, plain.shape, sizeof(double) * (size_t)plain.n);
    CHECK_STATUS(ctx, ftsd_line_shape_of(ctx, &s, 2000.0, 0.01, &ls), FTSD_OK);
    CHECK(ls.n == plain.n && memcmp(ls.shape, kept, sizeof(double) * (size_t)ls.n) == 0);
    s.fov = 40.0;
    CHECK_STATUS(ctx, ftsd_line_shape_of(ctx, &s, 2000.0, 0.01, &ls), FTSD_OK);
    CHECK(ls.n > plain.n && fabs(ls.offset[0] + 2.5 + box) < 0.01 && ls.offset[ls.n - 1] < 2.5 + 0.01);
    for (k = 0; k < ls.n; ++k) CHECK(ls.shape[k] <= 1.0);
    free(kept);
    s.fov = -1.0;
    CHECK_STATUS(ctx, ftsd_line_shape_of(ctx, &s, 2000.0, 0.01, &ls), FTSD_ARGUMENT);
    CHECK_CONTAINS(ftsd_error_text(ctx), "fov must lie in 0 to 1000 mrad");
    s.fov = 0.0;
    s.modulation_loss = 1.0;
    CHECK_STATUS(ctx, ftsd_line_shape_of(ctx, &s, 2000.0, 0.01, &ls), FTSD_ARGUMENT);
    CHECK_CONTAINS(ftsd_error_text(ctx), "modulation_loss must lie in 0 up to but not including 1");
    s.modulation_loss = 0.0;
    s.phase = -3.5;
    CHECK_STATUS(ctx, ftsd_line_shape_of(ctx, &s, 2000.0, 0.01, &ls), FTSD_ARGUMENT);
    CHECK_CONTAINS(ftsd_error_text(ctx), "phase must lie in -pi to pi rad");
    s.phase = 0.0;
    CHECK_STATUS(ctx, ftsd_line_shape_of(ctx, &s, 0.0, 0.01, &ls), FTSD_ARGUMENT);
  }
  ftsd_context_free(ctx);
}

static int write_text(const char* path, const char* text) {
  FILE* f = fopen(path, "wb");
  if (f == NULL) return 0;
  fputs(text, f);
  return fclose(f) == 0;
}

static int copy_file(const char* from, const char* to) {
  unsigned char b[65536];
  size_t got;
  int ok = 1;
  FILE* in = fopen(from, "rb");
  FILE* out = fopen(to, "wb");
  if (in == NULL || out == NULL) ok = 0;
  while (ok && (got = fread(b, 1, sizeof b, in)) > 0) ok = fwrite(b, 1, got, out) == got;
  if (in != NULL) fclose(in);
  if (out != NULL && fclose(out) != 0) ok = 0;
  return ok;
}

static void run_job(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  ftsd_result r;
  struct points p;
  int exit_status = -1;
  size_t size = 0;
  const char* out;
  ftsd_settings set = settings_for(0.5, FTSD_HAMMING, 2050.0, 2250.0);
  ftsd_write_options o;
  ftsd_write_options_init(&o);
  /* The job's input: a spectrum written by the library into the folder. */
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "triangle_shift/work/co_band.spc", &s), FTSD_OK);
  p = copy_points(&s);
  CHECK_STATUS(ctx, ftsd_write_spc(ctx, WORK "job/in.spc", p.x, p.y, p.n, 0.06, &o), FTSD_OK);
  CHECK(write_text(WORK "job/varnetto.dat",
                   "1\r\nin.spc\r\nout\r\n0\r\n0.5\r\n0.0\r\n2\r\n2050\r\n2250\r\n0\r\n"));
  remove(WORK "job/out/in.bpd");
  CHECK_STATUS(ctx, ftsd_run_job(ctx, WORK "job", &exit_status), FTSD_OK);
  CHECK(exit_status == 0);
  out = ftsd_job_output(ctx, 1, &size);
  CHECK(size == strlen(out));
  CHECK_CONTAINS(out, "\r\nInput file: in.spc");
  CHECK_CONTAINS(out, "\r\nStop - Program terminated.\r\n");
  CHECK(ftsd_job_output(ctx, 2, &size)[0] == '\0' && size == 0);
  /* The written file holds what a reduction of the same points with the
   * parameter file's labels gives. */
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, WORK "job/in.spc", &s), FTSD_OK);
  free_points(&p);
  p = copy_points(&s);
  set.batch_labels = 1;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, WORK "job/out/in.bpd", &s), FTSD_OK);
  CHECK(s.n == r.n);
  if (s.n == r.n && r.n > 0) {
    int32_t i;
    double worst = 0.0;
    for (i = 0; i < r.n; ++i) {
      if (fabs(s.y[i] - r.y[i]) > worst) worst = fabs(s.y[i] - r.y[i]);
    }
    CHECK(worst < 1e-6);
    CHECK(fabs(s.x[0] - r.x[0]) < 1e-3);
  }
  free_points(&p);

  /* A folder without a parameter file: the F report on standard error,
   * exit status 1, and the call itself succeeds. */
  CHECK_STATUS(ctx, ftsd_run_job(ctx, E2E "missing_varnetto/work", &exit_status), FTSD_OK);
  CHECK(exit_status == 1);
  CHECK(strcmp(ftsd_job_output(ctx, 2, NULL),
               "\r\nrun-time error F6416: OPEN(varnetto.dat)\r\n- file not found\r\n") == 0);
  /* A refused file ends the job at the pause: with no one to answer, the
   * end of input is reported, and nothing waits. */
  CHECK(copy_file(E2E "refuse_flag02/work/cgram.spc", WORK "job/cgram.spc"));
  CHECK(write_text(WORK "job/varnetto.dat",
                   "1\r\ncgram.spc\r\nout\r\n0\r\n0.5\r\n0.0\r\n1\r\n"
                   "2030\r\n2170\r\n0\r\n"));
  CHECK_STATUS(ctx, ftsd_run_job(ctx, WORK "job", &exit_status), FTSD_OK);
  CHECK(exit_status == 1);
  CHECK_CONTAINS(ftsd_job_output(ctx, 1, NULL), "This file format is not supported");
  CHECK(ftsd_job_output(ctx, 3, &size)[0] == '\0' && size == 0);
  ftsd_context_free(ctx);
}

/* A match of the carbon monoxide band against its own reduction at 2 cm-1
 * (medium Norton-Beer, shift 0.1 cm-1, labelled as a parameter-file job
 * labels it), scaled and lifted: the settings come back, the job shift is
 * the one the reduction was made with, the reduction
 * evaluated at the measured points with the fitted settings gives the
 * measured spectrum, and input with nothing to match is refused. */
/* ftsd_match_options as the first header that had it declared it: it
 * ended after fit_baseline. */
typedef struct first_match_options {
  size_t size;
  double window_low;
  double window_high;
  int32_t apodization;
  double resolution_min;
  double resolution_max;
  double max_shift;
  int32_t fit_shift;
  int32_t fit_scale;
  int32_t fit_baseline;
} first_match_options;

/* Options of an older, smaller structure: its members are read, the later
 * ones take their defaults whatever its padding holds; sizes no such
 * structure has are refused. */
static void match_options_sizes(void) {
  ftsd_context* ctx = ftsd_context_new();
  ftsd_spectrum s;
  ftsd_result r;
  ftsd_match_result m;
  ftsd_match_options o;
  first_match_options first;
  struct points p;
  ftsd_settings set = settings_for(2.0, FTSD_NORTON_BEER_MEDIUM, 2000.0, 2250.0);
  double* my;
  int32_t i;
  double resolution, shift, stretch, rms;
  const size_t refused[] = {0, sizeof(ftsd_match_options) + 8, offsetof(ftsd_match_options, fit_scale) + 2,
                            offsetof(ftsd_match_options, stretch_min) + 3};
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "triangle_shift/work/co_band.spc", &s), FTSD_OK);
  p = copy_points(&s);
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  my = malloc(sizeof(double) * (size_t)r.n);
  for (i = 0; i < r.n; ++i) my[i] = 0.7 * r.y[i] + 0.02;
  ftsd_match_options_init(&o);
  o.apodization = FTSD_NORTON_BEER_MEDIUM;
  o.max_shift = 0.5;
  o.fit_baseline = 0;
  CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, r.x, my, r.n, &o, &m), FTSD_OK);
  CHECK(m.window_count == 1 && m.baseline_degree == -1);
  resolution = m.windows[0].resolution;
  shift = m.windows[0].shift;
  stretch = m.windows[0].stretch;
  rms = m.windows[0].rms;
  CHECK(stretch != 0.0); /* the stretch searched: its default */

  memset(&first, 0xA5, sizeof first);
  first.size = sizeof first;
  first.window_low = o.window_low;
  first.window_high = o.window_high;
  first.apodization = o.apodization;
  first.resolution_min = o.resolution_min;
  first.resolution_max = o.resolution_max;
  first.max_shift = o.max_shift;
  first.fit_shift = o.fit_shift;
  first.fit_scale = o.fit_scale;
  first.fit_baseline = o.fit_baseline;
  CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, r.x, my, r.n, (const ftsd_match_options*)&first, &m),
               FTSD_OK);
  CHECK(m.window_count == 1 && m.baseline_degree == -1);
  if (m.window_count == 1) {
    CHECK(m.windows[0].resolution == resolution && m.windows[0].shift == shift);
    CHECK(m.windows[0].stretch == stretch && m.windows[0].rms == rms);
  }
  for (i = 0; i < (int32_t)(sizeof refused / sizeof refused[0]); ++i) {
    o.size = refused[i];
    CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, r.x, my, r.n, &o, &m), FTSD_ARGUMENT);
    CHECK_CONTAINS(ftsd_error_text(ctx), "ftsd_match_options_init");
  }
  free(my);
  free_points(&p);
  ftsd_context_free(ctx);
}

static void match(void) {
  ftsd_context* ctx = ftsd_context_new();
  ftsd_spectrum s;
  ftsd_result r;
  ftsd_match_result m;
  ftsd_match_options o;
  struct points p;
  ftsd_settings set = settings_for(2.0, FTSD_NORTON_BEER_MEDIUM, 2000.0, 2250.0);
  double* my;
  double* mx;
  double* back;
  double* sigma;
  int32_t i, n;
  set.shift = 0.1;
  set.batch_labels = 1;
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "triangle_shift/work/co_band.spc", &s), FTSD_OK);
  p = copy_points(&s);
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  n = r.n;
  mx = malloc(sizeof(double) * (size_t)n);
  my = malloc(sizeof(double) * (size_t)n);
  back = malloc(sizeof(double) * (size_t)n);
  sigma = malloc(sizeof(double) * (size_t)n);
  for (i = 0; i < n; ++i) {
    mx[i] = r.x[i];
    my[i] = 0.7 * r.y[i] + 0.02;
  }
  ftsd_match_options_init(&o);
  /* The scale multiplies the reduced band: the linear form. */
  o.model = FTSD_MODEL_LINEAR;
  CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, mx, my, n, &o, &m), FTSD_OK);
  CHECK(m.window_count == 7);
  CHECK(m.verdict == FTSD_MATCH_CLEAR);
  if (m.window_count == 7) {
    const ftsd_match_window* b = &m.windows[m.best];
    CHECK(b->apodization == FTSD_NORTON_BEER_MEDIUM);
    CHECK(fabs(b->resolution - 2.0) < 0.01);
    CHECK(fabs(b->scale - 0.7) < 0.0035);
    CHECK(fabs(b->baseline - 0.02) < 0.002);
    CHECK(fabs(m.job_shift - 0.1) < 0.02);
    CHECK(b->r_squared > 0.999);
    CHECK(m.best != m.runner_up && m.evidence > 10.0);
    CHECK(b->failure == NULL && !b->stretch_at_bound && fabs(b->stretch) < 1e-4);
    CHECK(m.baseline_degree == 1 && b->baseline_coefficients[0] == b->baseline);
    /* The reduction at the reference wavenumbers the measured ones stand
     * for, with the fitted settings. */
    set.resolution = b->resolution;
    set.shift = 0.0;
    for (i = 0; i < n - 20; ++i) sigma[i] = (mx[i + 10] - b->shift) / (1.0 + b->stretch);
    CHECK_STATUS(ctx, ftsd_reduce_at(ctx, p.x, p.y, p.n, p.spacing, &set, sigma, n - 20, back),
                 FTSD_OK);
    /* It is the fitted model: its residual is the fit's (the measured
     * spectrum is the reduction over a narrower band, whose ends leave a
     * trace the fit cannot follow). */
    {
      double sum = 0.0;
      for (i = 0; i < n - 20; ++i) {
        const double centre = 0.5 * (m.window_low + m.window_high);
        const double u = (mx[i + 10] - centre) / (0.5 * (m.window_high - m.window_low));
        const double baseline = b->baseline_coefficients[0] + b->baseline_coefficients[1] * u;
        const double d = b->scale * back[i] + baseline - my[i + 10];
        sum += d * d;
      }
      CHECK(sqrt(sum / (n - 20)) < 1.5 * b->rms);
      CHECK(b->rms < 2e-3 * 0.7 * 0.08);
    }
  }
  /* Options not made by their init function, and a flat spectrum. */
  o.size = 0;
  CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, mx, my, n, &o, &m), FTSD_ARGUMENT);
  for (i = 0; i < n; ++i) my[i] = 0.25;
  CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, mx, my, n, NULL, &m), FTSD_ARGUMENT);
  CHECK_CONTAINS(ftsd_error_text(ctx), "flat");
  /* The structure of a header before the shift's range and the line
   * shape's: its size ends before them and the fit holds them at 0,
   * whatever lies beyond. The full structure's ranges reach the results;
   * one outside its values is refused, naming the fields. */
  for (i = 0; i < n; ++i) my[i] = 0.7 * r.y[i] + 0.02;
  ftsd_match_options_init(&o);
  o.model = FTSD_MODEL_LINEAR;
  o.apodization = FTSD_NORTON_BEER_MEDIUM;
  o.size = offsetof(ftsd_match_options, shift_min);
  o.fov_min = o.fov_max = 1e9;
  CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, mx, my, n, &o, &m), FTSD_OK);
  CHECK(m.window_count == 1 && m.fov_max == 0.0 && m.windows[0].fov == 0.0);
  o.size = sizeof o;
  CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, mx, my, n, &o, &m), FTSD_ARGUMENT);
  CHECK_CONTAINS(ftsd_error_text(ctx), "fov_min and fov_max must rise and lie in 0 to 1000 mrad");
  o.fov_min = o.fov_max = 0.0;
  o.phase_min = o.phase_max = 0.01;
  o.shift_min = -0.05;
  o.shift_max = 0.3;
  CHECK_STATUS(ctx, ftsd_match(ctx, p.x, p.y, p.n, p.spacing, mx, my, n, &o, &m), FTSD_OK);
  CHECK(m.window_count == 1 && m.phase_min == 0.01 && m.windows[0].phase == 0.01);
  CHECK(m.shift_min == -0.05 && m.shift_max == 0.3 && !m.windows[0].shift_at_bound);
  CHECK(fabs(m.job_shift - 0.1) < 0.02);
  free(mx);
  free(my);
  free(sigma);
  free(back);
  free_points(&p);
  ftsd_context_free(ctx);
}

/* The labels of a reduction. Asked for in the settings, the parameter
 * file's labels give the recorded run's file byte for byte; the default
 * keeps the values and moves every wavenumber down by one amount, less than
 * two input steps, inside the window. A structure from a header without the
 * field gets the default, as does one without the transmittance fields;
 * other values and other sizes are refused. */
static void batch_labels(void) {
  ftsd_context* ctx = new_context();
  ftsd_spectrum s;
  ftsd_result r;
  struct points p;
  ftsd_write_options o;
  ftsd_settings set = settings_for(0.5, FTSD_TRIANGLE, 2050.0, 2250.0);
  double *bx, *by;
  int32_t bn, i, k, shift_found = 0;
  unsigned char* encoded;
  unsigned char* expected;
  size_t size = 0, expected_size = 0;
  FILE* f;
  set.shift = 0.5; /* the recorded run triangle_shift */
  CHECK_STATUS(ctx, ftsd_read_spc_file(ctx, E2E "triangle_shift/work/co_band.spc", &s), FTSD_OK);
  p = copy_points(&s);
  ftsd_write_options_init(&o);
  o.comment = s.comment;
  o.comment_size = 130;
  o.spare1 = s.spare1;
  set.batch_labels = 1;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  bn = r.n;
  bx = malloc(sizeof(double) * (size_t)bn);
  by = malloc(sizeof(double) * (size_t)bn);
  encoded = malloc(1 << 20);
  expected = malloc(1 << 20);
  if (bx == NULL || by == NULL || encoded == NULL || expected == NULL) exit(2);
  memcpy(bx, r.x, sizeof(double) * (size_t)bn);
  memcpy(by, r.y, sizeof(double) * (size_t)bn);
  CHECK_STATUS(ctx, ftsd_encode_spc(ctx, bx, by, bn, 0.5, &o, encoded, 1 << 20, &size), FTSD_OK);
  f = fopen(E2E "triangle_shift/expect/files/out/co_band.bpd", "rb");
  CHECK(f != NULL);
  if (f != NULL) {
    expected_size = fread(expected, 1, 1 << 20, f);
    fclose(f);
  }
  CHECK(size == expected_size && size > 256);
  if (size == expected_size && size > 256) {
    CHECK(memcmp(encoded, expected, 18) == 0); /* bytes 18..23: the date of writing */
    CHECK(memcmp(encoded + 24, expected + 24, size - 24) == 0);
  }

  /* Each value at its own wavenumber: the input is reduced only within 32
   * resolutions and the shift of the window, farther points taken as
   * absorbance 0. These are the batch form's values of the input so cut. */
  {
    double* cut = malloc(sizeof(double) * (size_t)p.n);
    if (cut == NULL) exit(2);
    for (i = 0; i < p.n; ++i) {
      const double reach = 32.0 * 0.5 + 0.5;
      cut[i] = p.x[i] >= 2050.0 - reach && p.x[i] <= 2250.0 + reach ? p.y[i] : 0.0;
    }
    CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, cut, p.n, p.spacing, &set, &r), FTSD_OK);
    CHECK(r.n == bn);
    memcpy(bx, r.x, sizeof(double) * (size_t)bn);
    memcpy(by, r.y, sizeof(double) * (size_t)bn);
    free(cut);
  }
  set.batch_labels = 0;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.x[0] >= 2050.0 && r.x[r.n - 1] <= 2250.0);
  CHECK(r.n >= bn - 2 && r.n <= bn + 2);
  /* The same values, k places along, each labelled the same amount lower. */
  for (k = -2; k <= 2 && !shift_found; ++k) {
    int32_t same = 1;
    for (i = 2; i + 2 < r.n && same; ++i) {
      same = i + k >= 0 && i + k < bn && r.y[i] == by[i + k];
    }
    if (!same) continue;
    shift_found = 1;
    {
      const double amount = bx[2 + k] - r.x[2];
      CHECK(amount != 0.0 && fabs(amount) < 2.0 * p.spacing);
      for (i = 2; i + 2 < r.n; ++i) CHECK(fabs(bx[i + k] - r.x[i] - amount) < 1e-9);
    }
  }
  CHECK(shift_found);
  memcpy(bx, r.x, sizeof(double) * (size_t)r.n);
  bn = r.n;

  memcpy(by, r.y, sizeof(double) * (size_t)r.n);

  /* The settings of a header without the field: the default labels. */
  set.size = offsetof(ftsd_settings, batch_labels);
  set.batch_labels = 1; /* beyond the caller's structure: never read */
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.n == bn && memcmp(r.x, bx, sizeof(double) * (size_t)bn) == 0);
  /* A header without the transmittance fields: absorbance, as before. */
  set.size = offsetof(ftsd_settings, min_transmittance);
  set.batch_labels = 0;
  set.transmittance = 1; /* the older structure's padding: never read */
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.n == bn && memcmp(r.x, bx, sizeof(double) * (size_t)bn) == 0 &&
        memcmp(r.y, by, sizeof(double) * (size_t)bn) == 0);
  /* A header without the line shape's fields: none of them, as before. */
  set.size = offsetof(ftsd_settings, fov);
  set.transmittance = 0;
  set.fov = -5.0; /* beyond the caller's structure: never read */
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.n == bn && memcmp(r.y, by, sizeof(double) * (size_t)bn) == 0);
  /* With them: a field of view changes the values; outside its values it is refused. */
  set.size = sizeof set;
  set.fov = 60.0;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_OK);
  CHECK(r.n == bn && memcmp(r.y, by, sizeof(double) * (size_t)bn) != 0);
  set.fov = -5.0;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_ARGUMENT);
  CHECK_CONTAINS(ftsd_error_text(ctx), "fov must lie in 0 to 1000 mrad (the full angle), not -5");
  set.fov = 0.0;
  /* No other size is taken. */
  set.transmittance = 0;
  set.size = sizeof set + sizeof(double);
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_ARGUMENT);
  CHECK_CONTAINS(ftsd_error_text(ctx), "settings not filled by ftsd_settings_init");
  set.size = sizeof set;
  set.batch_labels = 2;
  CHECK_STATUS(ctx, ftsd_reduce(ctx, p.x, p.y, p.n, p.spacing, &set, &r), FTSD_ARGUMENT);
  CHECK_CONTAINS(ftsd_error_text(ctx), "batch_labels must be 0 or 1");
  free(bx);
  free(by);
  free(encoded);
  free(expected);
  free_points(&p);
  ftsd_context_free(ctx);
}

int main(int argc, char** argv) {
  static const struct test_case cases[] = {
      {"version", version},
      {"apodization_names", apodization_names},
      {"struct_layout", struct_layout},
      {"uneven_spacing", uneven_spacing},
      {"shift_beyond_the_band", shift_beyond_the_band},
      {"status_names", status_names},
      {"warnings_and_transmittance", warnings_and_transmittance},
      {"format_table", format_table},
      {"read_file_and_bytes", read_file_and_bytes},
      {"missing_file", missing_file},
      {"refused_files", refused_files},
      {"no_fixed_capacity", no_fixed_capacity},
      {"math_report", math_report},
      {"bad_arguments", bad_arguments},
      {"reduce_keeps_input_and_order", reduce_keeps_input_and_order},
      {"write_and_encode", write_and_encode},
      {"text_exports", text_exports},
      {"line_shape", line_shape},
      {"run_job", run_job},
      {"match", match},
      {"match_options_sizes", match_options_sizes},
      {"batch_labels", batch_labels},
  };
  return run_cases(cases, sizeof cases / sizeof cases[0], argc, argv);
}
