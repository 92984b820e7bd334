// SPDX-License-Identifier: MIT
#include "device_tree_timing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Prints a record field by field when a comparison fails.
void PrintTo(const DeviceTreeTiming& t, std::ostream* os) {
  *os << "{" << t.label << ": " << t.name << " line " << t.line << (t.native ? " native" : "");
  // The tables hold member pointers, so a property added to them is printed here without further
  // change.
  for (const DeviceTreeProperty& p : kDeviceTreeProperties) {
    // Leaves out properties the node did not give. A given 0, such as hsync-active = <0>, is still
    // printed, which tells it apart from an absent one.
    if ((t.given & DeviceTreeBit(p.field)) == 0) continue;
    *os << ' ' << p.name << '=' << t.*p.field
        << ((t.ranged & DeviceTreeBit(p.field)) != 0 ? "(range)" : "");
  }
  // Switches carry no value and have no bit in `given`; their name alone says they are set.
  for (const DeviceTreeSwitch& s : kDeviceTreeSwitches) {
    if (t.*s.field) *os << ' ' << s.name;
  }
  *os << '}';
}

namespace {

using Field = int64_t DeviceTreeTiming::*;

// One property of an expected record, for Timing below. `ranged` is true where the source gives
// three cells, and `value` is then the middle one.
struct Given {
  Field field;
  int64_t value;
  bool ranged = false;
};

// Builds an expected record from the listed properties alone. Switches such as interlaced are not
// among the arguments; callers set them on the result.
DeviceTreeTiming Timing(const char* label, const char* name, int64_t line, bool native,
                        std::initializer_list<Given> values) {
  DeviceTreeTiming t;
  t.label = label;
  t.name = name;
  t.line = line;
  t.native = native;
  for (const Given& g : values) {
    t.*g.field = g.value;
    // The bit goes in together with the value, so a listed 0 counts as given, while an unlisted
    // property keeps its bit clear.
    t.given |= DeviceTreeBit(g.field);
    if (g.ranged) t.ranged |= DeviceTreeBit(g.field);
  }
  return t;
}

// A panel's node with two timings, the second native and given in ranges.
constexpr const char* kTwoTimings = R"(/dts-v1/;
#include <dt-bindings/gpio/gpio.h>

/ {
	panel {
		compatible = "innolux,at070tn92", "simple-panel";
		enable-gpios = <&gpio 7 GPIO_ACTIVE_HIGH>;	/* a macro, in no timing */
		display-timings {
			native-mode = <&timing1>;
			timing0: timing-800x480 {
				clock-frequency = <33300000>;
				hactive = <800>;
				vactive = <480>;
				hfront-porch = <210>;
				hback-porch = <46>;
				hsync-len = <1>;
				vfront-porch = <22>;
				vback-porch = <23>;
				vsync-len = <1>;
				hsync-active = <0>;
				vsync-active = <0>;
				de-active = <1>;
				pixelclk-active = <1>;
			};
			timing1: timing-1024x600 {
				clock-frequency = <40800000 51200000 67200000>;	// min typ max
				hactive = <1024>;
				vactive = <600>;
				hfront-porch = <16 160 216>;
				hback-porch = <160>;
				hsync-len = <0x1 0x14 0x8c>;
				vfront-porch = <1 12 127>;
				vback-porch = <23>;
				vsync-len = <1 3 20>;
				interlaced;
			};
		};
	};
};
)";

DeviceTreeTiming Timing800() {
  return Timing("timing0", "timing-800x480", 10, false,
                {{&DeviceTreeTiming::clock_frequency, 33300000},
                 {&DeviceTreeTiming::hactive, 800},
                 {&DeviceTreeTiming::vactive, 480},
                 {&DeviceTreeTiming::hfront_porch, 210},
                 {&DeviceTreeTiming::hback_porch, 46},
                 {&DeviceTreeTiming::hsync_len, 1},
                 {&DeviceTreeTiming::vfront_porch, 22},
                 {&DeviceTreeTiming::vback_porch, 23},
                 {&DeviceTreeTiming::vsync_len, 1},
                 {&DeviceTreeTiming::hsync_active, 0},
                 {&DeviceTreeTiming::vsync_active, 0},
                 {&DeviceTreeTiming::de_active, 1},
                 {&DeviceTreeTiming::pixelclk_active, 1}});
}

// The second timing of kTwoTimings, native because native-mode refers to its label. Ranges keep
// their typical value: <40800000 51200000 67200000> becomes 51200000, and <0x1 0x14 0x8c> becomes
// 20. The porches given as one cell, such as hback-porch, are not marked as ranged.
DeviceTreeTiming Timing1024() {
  DeviceTreeTiming t = Timing("timing1", "timing-1024x600", 25, true,
                              {{&DeviceTreeTiming::clock_frequency, 51200000, true},
                               {&DeviceTreeTiming::hactive, 1024},
                               {&DeviceTreeTiming::vactive, 600},
                               {&DeviceTreeTiming::hfront_porch, 160, true},
                               {&DeviceTreeTiming::hback_porch, 160},
                               {&DeviceTreeTiming::hsync_len, 20, true},
                               {&DeviceTreeTiming::vfront_porch, 12, true},
                               {&DeviceTreeTiming::vback_porch, 23},
                               {&DeviceTreeTiming::vsync_len, 3, true}});
  t.interlaced = true;
  return t;
}

// A panel-timing node, reached through a label, with octal and a switch.
constexpr const char* kPanelTiming = R"(&lcd {
	status = "okay";
	panel-timing {
		clock-frequency = <148500000>;
		hactive = <1920>; vactive = <1080>;
		hfront-porch = <88>; hsync-len = <44>; hback-porch = <148>;
		vfront-porch = <4>; vsync-len = <5>; vback-porch = <044>;
		hsync-active = <1>;
		vsync-active = <1>;
		doublescan;
	};
};
)";

// The record for kPanelTiming. The node has no label, so that stays empty, and it counts as native
// although no native-mode names it. The vback-porch cell <044> is octal, 4 * 8 + 4 = 36.
DeviceTreeTiming PanelTiming() {
  DeviceTreeTiming t = Timing("", "panel-timing", 3, true,
                              {{&DeviceTreeTiming::clock_frequency, 148500000},
                               {&DeviceTreeTiming::hactive, 1920},
                               {&DeviceTreeTiming::vactive, 1080},
                               {&DeviceTreeTiming::hfront_porch, 88},
                               {&DeviceTreeTiming::hsync_len, 44},
                               {&DeviceTreeTiming::hback_porch, 148},
                               {&DeviceTreeTiming::vfront_porch, 4},
                               {&DeviceTreeTiming::vsync_len, 5},
                               {&DeviceTreeTiming::vback_porch, 36},
                               {&DeviceTreeTiming::hsync_active, 1},
                               {&DeviceTreeTiming::vsync_active, 1}});
  t.doublescan = true;
  return t;
}

// In kTwoTimings the native timing comes second in the text but must come first in the result. The
// comparison covers line numbers and the given and ranged bits as well as the values.
TEST(DeviceTreeTiming, ReadsEveryTimingNodeNativeFirst) {
  struct Case {
    const char* text;
    std::vector<DeviceTreeTiming> expected;
  } const cases[] = {
      {kTwoTimings, {Timing1024(), Timing800()}},
      {kPanelTiming, {PanelTiming()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<DeviceTreeTiming> timings;
    std::string error;
    ASSERT_TRUE(ReadDeviceTreeTimings(c.text, timings, error)) << error;
    EXPECT_EQ(timings, c.expected);
  }
}

TEST(DeviceTreeTiming, NamesTheFirstFaultWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  } const cases[] = {
      {"", "the text holds no display-timings or panel-timing node"},
      {"/ {\n\tpanel { compatible = \"x\"; };\n};\n",
       "the text holds no display-timings or panel-timing node"},
      {"display-timings {\n\tt: t {\n\t\thactive = <1>;\n\t\thfront-porch;\n\t};\n};\n",
       "4: hfront-porch has no value"},
      {"display-timings {\n};\n", "1: display-timings holds no timing node"},
      {"display-timings {\n\tnative-mode = <&t9>;\n\tt: t { };\n};\n",
       "2: native-mode names &t9, which is no timing node of this display-timings"},
      {"display-timings {\n\tnative-mode = <1>;\n\tt: t { };\n};\n",
       "2: native-mode is not <&label>"},
      {"panel-timing {\n\thactive = <1 2>;\n};\n",
       "2: hactive is not one cell or three, <min typ max>"},
      {"panel-timing {\n\thactive = \"1920\";\n};\n",
       "2: hactive is not one cell or three, <min typ max>"},
      {"panel-timing {\n\thactive = <1920>, <1080>;\n};\n",
       "2: hactive is not one cell or three, <min typ max>"},
      {"panel-timing {\n\thactive = <WIDTH>;\n};\n",
       "2: hactive: \"WIDTH\" is not a number of at most 32 bits"},
      {"panel-timing {\n\tvactive = <1 0x100000000 2>;\n};\n",
       "2: vactive: \"0x100000000\" is not a number of at most 32 bits"},
      {"panel-timing {\n\tvactive = <08>;\n};\n",
       "2: vactive: \"08\" is not a number of at most 32 bits"},
      {"panel-timing {\n\thactive = <1920\n};\n", "3: the cell list is not closed with \">\""},
      {"panel-timing {\n\thactive = <1920> }\n",
       "2: \"}\" where \",\" or \";\" was expected in a value"},
      {"panel-timing {\n\thactive = ;\n};\n", "2: \";\" where a value was expected"},
      {"panel-timing {\n\thactive <1920>;\n};\n",
       "2: \"<\" where \";\" was expected after the property \"hactive\""},
      {"panel-timing {\n}\nhactive;\n",
       "3: \"hactive\" where \";\" was expected after the \"}\" that closes a node"},
      {"panel-timing {\n\thactive = <1920>;\n",
       "1: the node \"panel-timing\" opened here is not closed"},
      {"};\n", "1: a \"}\" closes no node"},
      {"/* a comment\n\nthat never ends", "1: the comment opened here is not closed"},
      {"x {\n\ty = \"a string\n\n", "2: the string opened here is not closed"},
      {"{ };", "1: \"{\" where a property or a node was expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<DeviceTreeTiming> timings;
    std::string error;
    EXPECT_FALSE(ReadDeviceTreeTimings(c.text, timings, error));
    EXPECT_EQ(error, c.error);
    // Faults can turn up after some properties or nodes have been read, and none of that may reach
    // the caller.
    EXPECT_TRUE(timings.empty());
  }
}

// Nodes are held on a list, not in recursion, and the native timing is
// moved to the front of its node once.
TEST(DeviceTreeTiming, ReadsDeepAndLongSources) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "a {\n";
  std::vector<DeviceTreeTiming> timings;
  std::string error;
  EXPECT_FALSE(ReadDeviceTreeTimings(deep, timings, error));
  EXPECT_EQ(error, "100000: the node \"a\" opened here is not closed");

  // Naming the last label puts the native node as far from the front as it can be.
  std::string many = "display-timings {\n\tnative-mode = <&t9999>;\n";
  for (int i = 0; i < 10000; ++i) {
    many += "\tt" + std::to_string(i) + ": t" + std::to_string(i) + " { hactive = <" +
            std::to_string(i) + ">; };\n";
  }
  many += "};\n";
  ASSERT_TRUE(ReadDeviceTreeTimings(many, timings, error)) << error;
  // Stops the test on a wrong count, since the checks below index up to 9999.
  ASSERT_EQ(timings.size(), 10000u);
  EXPECT_EQ(timings[0],
            Timing("t9999", "t9999", 10002, true, {{&DeviceTreeTiming::hactive, 9999}}));
  // The other nodes keep their order and each moves down one place, so t0 is now second and t9998
  // is last.
  EXPECT_EQ(timings[1], Timing("t0", "t0", 3, false, {{&DeviceTreeTiming::hactive, 0}}));
  EXPECT_EQ(timings[9999],
            Timing("t9998", "t9998", 10001, false, {{&DeviceTreeTiming::hactive, 9998}}));
}

// The text expected for Timing1024 followed by Timing800. Each sync length stands between its two
// porches, unlike the order in kTwoTimings, and a ranged property is written as its typical value
// in a single cell. Properties that were not given are left out, so timing1 has no hsync-active
// line, while timing0 writes its given zeros.
constexpr const char* kWritten = R"(display-timings {
    native-mode = <&timing1>;
    timing1: timing-1024x600 {
        clock-frequency = <51200000>;
        hactive = <1024>;
        vactive = <600>;
        hfront-porch = <160>;
        hsync-len = <20>;
        hback-porch = <160>;
        vfront-porch = <12>;
        vsync-len = <3>;
        vback-porch = <23>;
        interlaced;
    };
    timing0: timing-800x480 {
        clock-frequency = <33300000>;
        hactive = <800>;
        vactive = <480>;
        hfront-porch = <210>;
        hsync-len = <1>;
        hback-porch = <46>;
        vfront-porch = <22>;
        vsync-len = <1>;
        vback-porch = <23>;
        hsync-active = <0>;
        vsync-active = <0>;
        de-active = <1>;
        pixelclk-active = <1>;
    };
};
)";

// The writer appends: text already in `out` must stay in front of the node.
TEST(DeviceTreeTiming, WritesADisplayTimingsNode) {
  std::string out = "/* before */\n";
  std::string why;
  ASSERT_TRUE(WriteDisplayTimings({Timing1024(), Timing800()}, out, why)) << why;
  EXPECT_EQ(out, std::string("/* before */\n") + kWritten);
}

// Each case damages one record of a valid pair and expects the refusal to name that node. In the
// pair, index 0 is timing-1024x600 and index 1 is timing-800x480. The values go just past what a
// cell can hold: -1 below, and 4294967296, which is 2^32, above.
TEST(DeviceTreeTiming, RefusesWhatItCannotHold) {
  struct Case {
    const char* why;
    // A plain function pointer is enough, as the lambdas capture nothing; each changes the list it
    // is given.
    void (*spoil)(std::vector<DeviceTreeTiming>&);
  } const cases[] = {
      {"display-timings needs at least one timing node",
       [](std::vector<DeviceTreeTiming>& t) { t.clear(); }},
      {"timing node \"timing-800x480\": the label \"\" is not a device tree label",
       [](std::vector<DeviceTreeTiming>& t) { t[1].label.clear(); }},
      {"timing node \"timing-800x480\": the label \"0timing\" is not a device tree label",
       [](std::vector<DeviceTreeTiming>& t) { t[1].label = "0timing"; }},
      {"timing node \"mode 1\": the name is not a device tree node name",
       [](std::vector<DeviceTreeTiming>& t) { t[0].name = "mode 1"; }},
      {"timing node \"\": the name is not a device tree node name",
       [](std::vector<DeviceTreeTiming>& t) { t[0].name.clear(); }},
      {"timing node \"timing-1024x600\": hback-porch -1 is negative",
       [](std::vector<DeviceTreeTiming>& t) { t[0].hback_porch = -1; }},
      {"timing node \"timing-1024x600\": clock-frequency 4294967296 is past a cell's 32 bits",
       [](std::vector<DeviceTreeTiming>& t) { t[0].clock_frequency = 4294967296; }},
      {"timing node \"timing-800x480\": clock-frequency is 0",
       [](std::vector<DeviceTreeTiming>& t) { t[1].clock_frequency = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Built anew for each case, so that the damage of one does not carry over to the next.
    std::vector<DeviceTreeTiming> timings = {Timing1024(), Timing800()};
    c.spoil(timings);
    std::string out = "kept";
    std::string why;
    EXPECT_FALSE(WriteDisplayTimings(timings, out, why));
    EXPECT_EQ(why, c.why);
    // Holds even when the second record is the faulty one, so a node accepted before it must not
    // have reached `out` either.
    EXPECT_EQ(out, "kept");
  }
}

// A written node reads back as the records, less what the writer does not
// keep: the lines they were read from and which values were ranges.
TEST(DeviceTreeTiming, ReadsBackWhatItWrote) {
  // The native record is placed first, so the reader, which moves the native timing to the front,
  // returns the same order.
  std::vector<DeviceTreeTiming> written = {Timing1024(), Timing800()};
  std::string text;
  std::string why;
  ASSERT_TRUE(WriteDisplayTimings(written, text, why)) << why;
  std::vector<DeviceTreeTiming> read;
  std::string error;
  ASSERT_TRUE(ReadDeviceTreeTimings(text, read, error)) << error;
  written[0].line = 3;
  written[1].line = 15;
  // Each value was written as a single cell, so nothing reads back as a range. The given bits are
  // left alone, because the same properties must still be present.
  for (DeviceTreeTiming& t : written) t.ranged = 0;
  EXPECT_EQ(read, written);
}

}  // namespace
