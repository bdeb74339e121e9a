/* A tiny assertion harness for the C interface tests: CHECK records a
 * failure with its line and goes on; each test program runs the cases
 * named on its command line (all of them without arguments). */
#ifndef FTSD_CHECK_H
#define FTSD_CHECK_H

#include <stdio.h>
#include <string.h>

/* Static gives each source file that includes this header its own counter, so run_cases counts
   only the checks compiled into the same file. */
static int check_failures = 0;

/* The do/while (0) wrapper makes the macro a single statement that takes a semicolon, also in an
   unbraced if/else. */
#define CHECK(cond)                                                              \
  do {                                                                           \
    if (!(cond)) {                                                               \
      fprintf(stderr, "%s:%d: CHECK failed: %s\n", __FILE__, __LINE__, #cond);   \
      ++check_failures;                                                          \
    }                                                                            \
  } while (0)

/* The call runs once, into got_. The error text is fetched from ctx only on a mismatch, after the
   call. expected is expanded again in the message, so it must have no side effects. */
#define CHECK_STATUS(ctx, call, expected)                                        \
  do {                                                                           \
    ftsd_status got_ = (call);                                                   \
    if (got_ != (expected)) {                                                    \
      fprintf(stderr, "%s:%d: %s gave status %d, expected %d (%s)\n", __FILE__,  \
              __LINE__, #call, (int)got_, (int)(expected), ftsd_error_text(ctx)); \
      ++check_failures;                                                          \
    }                                                                            \
  } while (0)

/* A null text counts as a failure and is tested first, because strstr must not be given one. */
#define CHECK_CONTAINS(text, part)                                               \
  do {                                                                           \
    const char* text_ = (text);                                                  \
    if (text_ == NULL || strstr(text_, (part)) == NULL) {                        \
      fprintf(stderr, "%s:%d: \"%s\" does not contain \"%s\"\n", __FILE__,       \
              __LINE__, text_ ? text_ : "(null)", (part));                       \
      ++check_failures;                                                          \
    }                                                                            \
  } while (0)

/* True when text ends with tail. */
static int ends_with(const char* text, const char* tail) {
  /* The length test must come first: a tail longer than text would make the pointer start before
     the string. For "run.csv" and ".csv" the comparison starts at 7 - 4 = 3. */
  size_t a = strlen(text), b = strlen(tail);
  return a >= b && strcmp(text + a - b, tail) == 0;
}

struct test_case {
  const char* name;
  void (*run)(void);
};

static int run_cases(const struct test_case* cases, size_t count, int argc, char** argv) {
  size_t i;
  int ran = 0;
  for (i = 0; i < count; ++i) {
    int k, wanted = argc < 2;
    /* Without arguments argc is 1, so wanted starts as 1 and every case runs. Cases run in table
       order, and one named twice still runs once. */
    for (k = 1; k < argc; ++k) wanted |= strcmp(argv[k], cases[i].name) == 0;
    if (!wanted) continue;
    cases[i].run();
    ++ran;
  }
  /* A misspelled name would otherwise run nothing and pass, so it gets its own exit status, 2,
     apart from 1 for failed checks. */
  if (ran == 0) {
    fprintf(stderr, "no test case of that name\n");
    return 2;
  }
  if (check_failures) fprintf(stderr, "%d check(s) failed\n", check_failures);
  return check_failures ? 1 : 0;
}

#endif
