// The command lines of match and quantify: one table of fit options read by
// one parser, so that both verbs take the same spellings and refuse the
// same mistake in the same words; a parameter's value holds it, MIN:MAX
// searches it, and the older spellings keep working.
#include "cli/fit_command_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/fit_options.h"
#include "transform/line_shape_model.h"

namespace {

using Args = std::vector<std::string_view>;

cli::MatchParse match(Args args) { return cli::parse_match_command_line(args); }

// The same fit options after a match's two spectra and after a
// quantification's measured spectrum and one reference.
struct Both {
  cli::MatchParse m;
  cli::QuantifyParse q;
};
// The two names come first because both verbs insist on spectra: match wants exactly two, quantify
// a measured one and at least one reference. Without them each row would fail for the wrong
// reason.
Both both(const Args& options) {
  Args args{"a.spc", "b.csv"};
  args.insert(args.end(), options.begin(), options.end());
  return {cli::parse_match_command_line(args), cli::parse_quantify_command_line(args)};
}

TEST(FitCommandLines, TakeEveryOptionAttachedOrSeparate) {
  // The two spectra are split by an option on purpose: names are collected by their own order, the
  // first being the reference and the second the measured spectrum.
  const cli::MatchParse p = match({"ref.spc", "--window=2000:2250.5", "meas.csv", "--apodization", "hamming",
                                   "--resolution", "0.5:4", "--no-shift", "--no-scale", "--no-baseline",
                                   "-oout", "--plot", "--csv"});
  ASSERT_TRUE(p.ok()) << p.error;
  const cli::MatchArguments& o = p.options;
  EXPECT_EQ(o.reference, "ref.spc");
  EXPECT_EQ(o.measured, "meas.csv");
  EXPECT_EQ(o.fit.window_low, 2000.0);
  EXPECT_EQ(o.fit.window_high, 2250.5);
  // The name is stored as a number: 2 for hamming, 5 for nb-medium below, and -1 when the option
  // is absent.
  EXPECT_EQ(o.fit.apodization, 2);
  EXPECT_EQ(o.fit.resolution_min, 0.5);
  EXPECT_EQ(o.fit.resolution_max, 4.0);
  EXPECT_FALSE(o.fit.fit_shift || o.fit.fit_scale);
  // -1 means no baseline at all, which differs from degree 0; --baseline-degree itself takes only
  // 0 to 3.
  EXPECT_EQ(o.fit.baseline_degree, -1);
  EXPECT_EQ(o.directory, "out");
  EXPECT_TRUE(o.plot && o.csv && !o.json);
  // Defaults, and names after "--" even when they look like options.
  const cli::MatchParse d = match({"--", "-ref.spc", "meas.csv"});
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.options.reference, "-ref.spc");
  EXPECT_EQ(d.options.fit.apodization, -1);
  EXPECT_EQ(d.options.directory, "match");
  // The fit's own defaults are read instead of written out, so a new default degree doesn't break
  // this test.
  const fit::FitOptions defaults;
  EXPECT_TRUE(d.options.fit.fit_shift && d.options.fit.fit_scale && d.options.fit.fit_stretch);
  EXPECT_EQ(d.options.fit.baseline_degree, defaults.baseline_degree);
  // 0 marks a resolution range that was not given; a typed range can't produce it, since "0:4" is
  // refused.
  EXPECT_EQ(d.options.fit.resolution_min, 0.0);
  // The short options quantify always took, now match's too.
  const Both s = both({"-w", "2000:2100", "-a", "nb-medium", "-r", "1:2", "-o", "dir"});
  // The results have two different types, so the casts to their common base let one loop check
  // both.
  for (const cli::FitRequest* r : {static_cast<const cli::FitRequest*>(&s.m.options),
                                   static_cast<const cli::FitRequest*>(&s.q.options)}) {
    EXPECT_EQ(r->fit.window_low, 2000.0);
    EXPECT_EQ(r->fit.apodization, 5);
    EXPECT_EQ(r->fit.resolution_max, 2.0);
    EXPECT_EQ(r->directory, "dir");
  }
  EXPECT_TRUE(s.m.ok() && s.q.ok()) << s.m.error << s.q.error;
}

// A value holds a parameter and MIN:MAX searches it; the older spellings
// stand for the same settings, and of one parameter's spellings the last
// counts.
TEST(FitCommandLines, AParameterIsHeldByAValueAndSearchedByARange) {
  // One row: the options typed, then every shift and stretch setting they should leave behind in
  // both verbs.
  struct Case {
    Args options;
    bool fit_shift;
    // A shift range has two forms. One symmetric about zero is stored in max_shift alone, with
    // both ends 0; any other is stored in the ends, with max_shift 0. Setting one form must clear
    // the other.
    double max_shift, shift_min, shift_max;
    bool fit_stretch;
    // The stretch has no symmetric form: "-0.1:0.1" is stored as its two ends.
    double stretch_min, stretch_max;
  };
  const fit::FitOptions d;
  // Worked through for the shift: "0" clears the flag, while "0.5" keeps it set with both ends at
  // 0.5, which holds the value there. "-2:2" gives max_shift 2, and "-1:2" gives the ends -1 and
  // 2. With "--max-shift 3" after "-1:2", max_shift becomes 3 and the ends go back to 0. A range
  // after --no-shift turns the search on again. Holding the stretch at 0 clears its flag only and
  // leaves the default ends in place.
  const Case cases[] = {
      {{}, true, 0.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--shift", "0"}, false, 0.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--shift=-2:2"}, true, 2.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--shift", "0.5"}, true, 0.0, 0.5, 0.5, true, d.stretch_min, d.stretch_max},
      {{"--shift", "-1:2"}, true, 0.0, -1.0, 2.0, true, d.stretch_min, d.stretch_max},
      {{"--shift", "-1:2", "--max-shift", "3"}, true, 3.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--max-shift", "2"}, true, 2.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--no-shift"}, false, 0.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--no-shift", "--shift", "-1:1"}, true, 1.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--shift", "-1:1", "--no-shift"}, false, 0.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--max-shift", "3", "--shift", "-1:1"}, true, 1.0, 0.0, 0.0, true, d.stretch_min, d.stretch_max},
      {{"--stretch", "0"}, true, 0.0, 0.0, 0.0, false, d.stretch_min, d.stretch_max},
      {{"--stretch", "0.001"}, true, 0.0, 0.0, 0.0, true, 0.001, 0.001},
      {{"--no-stretch"}, true, 0.0, 0.0, 0.0, false, d.stretch_min, d.stretch_max},
      {{"--stretch", "-0.01:0.02"}, true, 0.0, 0.0, 0.0, true, -0.01, 0.02},
      {{"--stretch", "-0.1:0.1"}, true, 0.0, 0.0, 0.0, true, -0.1, 0.1},
  };
  for (const Case& c : cases) {
    const Both r = both(c.options);
    for (const fit::FitOptions* o : {&r.m.options.fit, &r.q.options.fit}) {
      // The trace names only a row's first option, so rows that start alike have to be told apart
      // by the values printed.
      SCOPED_TRACE(c.options.empty() ? "defaults" : std::string(c.options[0]));
      // A failed assertion leaves the whole test, so the rows after it are not tried.
      ASSERT_TRUE(r.m.ok() && r.q.ok()) << r.m.error << r.q.error;
      EXPECT_EQ(o->fit_shift, c.fit_shift);
      // Exact comparison of doubles works here because the parser and the compiler read the same
      // short decimal texts.
      EXPECT_EQ(o->max_shift, c.max_shift);
      EXPECT_EQ(o->shift_min, c.shift_min);
      EXPECT_EQ(o->shift_max, c.shift_max);
      EXPECT_EQ(o->fit_stretch, c.fit_stretch);
      EXPECT_EQ(o->stretch_min, c.stretch_min);
      EXPECT_EQ(o->stretch_max, c.stretch_max);
    }
  }
}

// The line shape's parameters take the same forms: held at 0 unless given.
TEST(FitCommandLines, TheLineShapeIsHeldByAValueAndSearchedByARange) {
  struct Case {
    Args options;
    // The rows below show the order of the members: --fov fills the second, --phase the third and
    // --modulation-loss the fourth.
    transform::LineShapeModel low, high;
  };
  // A single value sets both ends alike, so "--fov 25" gives 25 to 25. A range sets them apart,
  // and a parameter that is not named stays 0 at both ends, whichever others are given.
  const Case cases[] = {
      {{}, {0, 0.0, 0.0, 0.0}, {0, 0.0, 0.0, 0.0}},
      {{"--fov", "0:60"}, {0, 0.0, 0.0, 0.0}, {0, 60.0, 0.0, 0.0}},
      {{"--fov", "25"}, {0, 25.0, 0.0, 0.0}, {0, 25.0, 0.0, 0.0}},
      {{"--phase", "-0.5:0.25", "--modulation-loss", "0.1"}, {0, 0.0, -0.5, 0.1}, {0, 0.0, 0.25, 0.1}},
      {{"--modulation-loss", "0:0.9", "--fov", "10:20"}, {0, 10.0, 0.0, 0.0}, {0, 20.0, 0.0, 0.9}},
  };
  for (const Case& c : cases) {
    const Both r = both(c.options);
    ASSERT_TRUE(r.m.ok() && r.q.ok()) << r.m.error << r.q.error;
    for (const fit::FitOptions* o : {&r.m.options.fit, &r.q.options.fit}) {
      // Each entry of this table carries an option name and a pointer to its member. The loop
      // therefore also compares a parameter added to the table later, without a change here.
      for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
        SCOPED_TRACE(std::string(p.option));
        EXPECT_EQ(o->shape_min.*p.field, c.low.*p.field);
        EXPECT_EQ(o->shape_max.*p.field, c.high.*p.field);
      }
    }
  }
}

// One mistake, one sentence, whichever fit is asked.
TEST(FitCommandLines, BothFitsRefuseAMistakeInTheSameWords) {
  struct Case {
    Args options;
    const char* error;
  };
  // The rows also fix which complaint wins. "1:0" for --stretch is out of bounds too, but the
  // order of its ends is reported first. In "x:2" only the bad half is quoted. Short spellings are
  // reported under the long name, so "-r" speaks of '--resolution'. With several mistakes the
  // first on the line counts, here '--bogus' before the bad window. The upper end of
  // --modulation-loss is open: 1 is refused, while 0.9 passes in the test above.
  const Case cases[] = {
      {{"--stretch", "1:0"}, "option '--stretch': '1:0' does not rise from LO to HI"},
      {{"--stretch", "0.01:0.2"}, "option '--stretch': '0.01:0.2' must lie in -0.1 to 0.1"},
      {{"--stretch", "0.2"}, "option '--stretch': '0.2' must lie in -0.1 to 0.1"},
      {{"--window", "2250:2250"}, "option '--window': '2250:2250' is empty: its ends must differ"},
      {{"-w", "2000"}, "option '--window': '2000' is not a range LO:HI"},
      {{"--resolution", "0:4"}, "option '--resolution': '0:4' must lie in 1e-06 to 1e+06 cm-1"},
      {{"-r", "1:1e308"}, "option '--resolution': '1:1e308' must lie in 1e-06 to 1e+06 cm-1"},
      {{"-r", "2"}, "option '--resolution': '2' is one resolution: the fit searches MIN:MAX only"},
      {{"-r", "x:2"}, "option '--resolution': 'x' is not a number"},
      {{"--resolution"}, "option '--resolution' needs a value (MIN:MAX)"},
      {{"--shift", "2:-1"}, "option '--shift': '2:-1' does not rise from LO to HI"},
      {{"--fov", "-1"}, "option '--fov': '-1' must lie in 0 to 1000 mrad (the full angle)"},
      {{"--fov", "-5:60"}, "option '--fov': '-5:60' must lie in 0 to 1000 mrad (the full angle)"},
      {{"--phase", "0:3.2"}, "option '--phase': '0:3.2' must lie in -pi to pi rad"},
      {{"--modulation-loss", "0:1"}, "option '--modulation-loss': '0:1' must lie in 0 up to but not including 1"},
      {{"--modulation-loss", "-0.1"}, "option '--modulation-loss': '-0.1' must lie in 0 up to but not including 1"},
      {{"--max-shift", "0"}, "option '--max-shift': '0' is not greater than zero"},
      {{"--max-shift", "x"}, "option '--max-shift': 'x' is not a number"},
      {{"--baseline-degree", "4"}, "option '--baseline-degree': '4' is not 0, 1, 2 or 3"},
      {{"--model", "x"}, "option '--model': 'x' is not absorbance or linear"},
      {{"-a", "gauss"}, "option '--apodization': unknown apodization 'gauss'"},
      {{"-o", ""}, "option '--output' needs a folder name, not an empty one"},
      {{"--bogus", "--window", "x"}, "unknown option '--bogus'"},
      {{"--no-shift=1"}, "option '--no-shift' takes no value"},
  };
  for (const Case& c : cases) {
    const Both r = both(c.options);
    // Both verbs are held to one expected text, which also makes their messages equal to each
    // other.
    EXPECT_EQ(r.m.error, c.error);
    EXPECT_EQ(r.q.error, c.error);
  }
}

TEST(FitCommandLines, EachVerbCountsItsSpectraAndKeepsItsOwnOptions) {
  EXPECT_EQ(match({"ref.spc"}).error, "match needs a reference and a measured spectrum");
  // A third name is an error only for match; quantify takes it as a further reference, as the next
  // checks show.
  EXPECT_EQ(match({"a", "b", "c"}).error, "unexpected argument: 'c'");
  EXPECT_EQ(cli::parse_quantify_command_line(Args{"m.csv"}).error,
            "quantify needs a measured spectrum and at least one reference");
  const cli::QuantifyParse q =
      cli::parse_quantify_command_line(Args{"m.csv", "a.csv", "b.csv", "--path-length", "2", "--json"});
  ASSERT_TRUE(q.ok()) << q.error;
  // The first name is the measured spectrum and the rest are references, kept in order even when
  // options follow them.
  EXPECT_EQ(q.options.references, (std::vector<std::string>{"a.csv", "b.csv"}));
  EXPECT_EQ(q.options.path_length, 2.0);
  EXPECT_EQ(q.options.directory, "quantify");
  EXPECT_TRUE(q.options.json);
  // A match's holds are its own; a quantification always solves them.
  EXPECT_EQ(cli::parse_quantify_command_line(Args{"m", "a", "--no-scale"}).error, "unknown option '--no-scale'");
  // The path length belongs to quantify alone, so match must not know the option.
  EXPECT_EQ(match({"a", "b", "--path-length", "2"}).error, "unknown option '--path-length'");
  EXPECT_TRUE(match({"--help"}).options.help);
  // Asking for help lifts the need for spectra: the same line without --help would be refused for
  // having no names.
  EXPECT_TRUE(match({"--help"}).ok());
  EXPECT_TRUE(cli::parse_quantify_command_line(Args{"-h"}).options.help);
}

// Every fit option is in both helps, each once, as its row spells it.
TEST(FitCommandLines, BothHelpsListEveryFitOption) {
  const std::string helps[] = {cli::match_help_text(), cli::quantify_help_text()};
  for (const cli::OptionSpec& o : cli::fit_option_specs(false)) {
    std::string row = "\n  ";
    row += o.short_name ? std::string{'-', o.short_name, ',', ' '} : std::string("    ");
    row += o.name;
    // For the resolution the row becomes a newline, two blanks and "-r, --resolution MIN:MAX". The
    // leading newline ties the match to the start of a help line, so a mention inside a
    // description doesn't count.
    if (!o.value.empty()) row.append(" ").append(o.value);
    for (const std::string& help : helps) {
      const std::size_t at = help.find(row);
      EXPECT_NE(at, std::string::npos) << o.name;
      // Searching on from the next position proves there is no second copy. If the row was not
      // found at all, at + 1 wraps round to 0 and this check passes, leaving the one above to
      // report it.
      EXPECT_EQ(help.find(row, at + 1), std::string::npos) << o.name;
    }
  }
}

}  // namespace
