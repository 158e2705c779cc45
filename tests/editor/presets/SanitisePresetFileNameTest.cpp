/*
 * Checks sanitisePresetFileName with the C locale set. Forbidden characters and tabs become
 * underscores, outer spaces go, and an empty or blank name becomes preset. Letters of other
 * scripts stay, leading and trailing dots and exact device names are altered, and long names are
 * cut to leave room for .xml. The previous locale is restored at the end.
 */
#include "PresetFilesTestSupport.h"

#include "ui/files/WholeFileWriter.h"

#include <clocale>

namespace
{

TEST (SanitisePresetFileName, KeepsLettersOfEveryScriptAndAvoidsReservedNames)
{
    // The program runs in the "C" locale, whose character classes know only ASCII.
    const juce::String previousLocale (std::setlocale (LC_ALL, nullptr));
    std::setlocale (LC_ALL, "C");

    // Only an exact device name, alone or before an extension, gets an underscore after its stem;
    // com10 and console stay as they are.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Bass: Low/Hi", "Bass_ Low_Hi" },
        { "  padded name  ", "padded name" },
        { "", "preset" },
        { "   ", "preset" },
        { "a\\b:c/d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j" },
        { "keep-this_one.v2", "keep-this_one.v2" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 Noir"), juce::String::fromUTF8 ("Caf\xc3\xa9 Noir") },
        { juce::String::fromUTF8 ("\xd0\x91\xd0\xb0\xd1\x81 2"), juce::String::fromUTF8 ("\xd0\x91\xd0\xb0\xd1\x81 2") },
        { juce::String::fromUTF8 ("\xe4\xbd\x8e\xe9\x9f\xb3"), juce::String::fromUTF8 ("\xe4\xbd\x8e\xe9\x9f\xb3") },
        { juce::String::fromUTF8 ("a\xe2\x80\xa2"
                                  "b"),
          "a_b" }, // a bullet is no letter
        { ".", "_" },
        { "..", "__" },
        { ".x", "_x" },
        { "../up", "_._up" },
        { "con", "con_" },
        { "Lpt1", "Lpt1_" },
        { "NUL.backup", "NUL_.backup" },
        { "com10", "com10" },
        { "console", "console" },
        { "name.", "name_" },
        { "tab\tname", "tab_name" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (kestrix::ui::sanitisePresetFileName (name), expected) << name;

    // Long names leave room for ".xml", so that the file name fits in 255 bytes.
    const auto room = 255u - 4u;
    const auto longAscii = kestrix::ui::sanitisePresetFileName (juce::String::repeatedString ("a", 300));
    EXPECT_EQ (longAscii.getNumBytesAsUTF8(), room);

    const auto longCjk = kestrix::ui::sanitisePresetFileName (juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 300));
    // 251 / 3 = 83 whole characters (249 bytes); the two spare bytes stay unused rather than split
    // a character.
    EXPECT_EQ (longCjk.length(), (int) room / 3); // a cut between characters
    EXPECT_TRUE (longCjk.containsOnly (juce::String::fromUTF8 ("\xe9\x9f\xb3")));

    // 250 a's plus .b make 252 bytes. The cut to 251 leaves a trailing dot, which becomes _ as in
    // the name. case.
    const auto cutAtDot = kestrix::ui::sanitisePresetFileName (juce::String::repeatedString ("a", (int) room - 1) + ".b");
    EXPECT_EQ (cutAtDot, juce::String::repeatedString ("a", (int) room - 1) + "_");

    // No ASSERT comes before this line, so a failed expectation still reaches the restore.
    std::setlocale (LC_ALL, previousLocale.toRawUTF8());
}

} // namespace
