/*
 * Defines the start-up values of the process-wide palette and the four fixed overlay colours, then
 * two tables of pointers into those static colours. paletteEntries names all 32 colours by group
 * and key in palette order; tokenSlots names 25 of them by dotted token, plus "transparent", in
 * lookup order. tokenColour and tokenNameForColour walk the token table and read each colour
 * through its pointer at call time, so they always see the theme applied last, never a copy taken
 * at start-up.
 */
#include "ui/theme/Palette.h"

namespace kestrix::ui::theme
{

juce::Colour Palette::bgGround { 0xff0b0b0a };
juce::Colour Palette::bgSurface { 0xff131617 };
juce::Colour Palette::bgSurface2 { 0xff1c2122 };
juce::Colour Palette::bgPanel { 0xff070808 };
juce::Colour Palette::borderHair { 0xff556266 };
juce::Colour Palette::borderFocus { 0xffd7ff37 };
juce::Colour Palette::textPrimary { 0xfff2f4e8 };
juce::Colour Palette::textSecondary { 0xffc5cdd3 };
juce::Colour Palette::textTertiary { 0xff97a4ad };
juce::Colour Palette::textDisabled { 0xff586264 };
juce::Colour Palette::accentPrimary { 0xffc8f500 };
juce::Colour Palette::accentPrimaryText { 0xffedff77 };
juce::Colour Palette::accentHero { 0xffd7ff37 };
juce::Colour Palette::accentSelection { 0xff1a2700 };
juce::Colour Palette::accentModRing { 0xff55b9ff };
juce::Colour Palette::accentEmber { 0xffff7a1a };
juce::Colour Palette::accentLive { 0xffff3c77 };
juce::Colour Palette::semanticWarn { 0xffffb23e };
juce::Colour Palette::semanticError { 0xffff5e6c };
juce::Colour Palette::sourceVelocity { 0xfff2f4e8 };
juce::Colour Palette::sourceKey { 0xffa8b2be };
juce::Colour Palette::sourceModwheel { 0xff39d4ff };
juce::Colour Palette::sourceAftertouch { 0xffff6ac1 };
juce::Colour Palette::sourceLfo1 { 0xffc8f500 };
juce::Colour Palette::sourceDcw1 { 0xff7ab8ff };
juce::Colour Palette::sourceDcw2 { 0xffb98cff };
// The control colours start as copies of the start-up colours they derive from; fillActive is
// bg.surface2 brighter by 0.08.
juce::Colour Palette::controlFill { 0xff1c2122 };
juce::Colour Palette::controlFillActive { 0xff2c3132 };
// The matching values show the sources: controlBorder copies border.hair, controlBorderHover and
// controlValue copy accent.primary, and controlText copies text.primary.
juce::Colour Palette::controlBorder { 0xff556266 };
juce::Colour Palette::controlBorderHover { 0xffc8f500 };
juce::Colour Palette::controlText { 0xfff2f4e8 };
juce::Colour Palette::controlValue { 0xffc8f500 };

// These four are const and are in neither table, so no theme write can reach them; overlayToggled
// is close to the start-up accent.primary at 12% alpha and keeps that hue under every theme.
const juce::Colour Palette::overlayHover = juce::Colour (0xffffffff).withAlpha (0.07f);
const juce::Colour Palette::overlayToggled = juce::Colour::fromFloatRGBA (0.78f, 0.96f, 0.0f, 0.12f);
const juce::Colour Palette::overlayPressed = juce::Colour (0xff000000).withAlpha (0.24f);
const juce::Colour Palette::overlayDisabled = juce::Colour (0xff000000).withAlpha (0.40f);

// The last colour is a literal rather than Palette::textPrimary, so applying a theme does not
// change the grid.
std::array<juce::Colour, 4> debugGridColours()
{
    return { juce::Colour (0xff32e6ff), juce::Colour (0xffff499a), juce::Colour (0xffffd24a), juce::Colour (0xfff2f4e8) };
}

// Built once on first call. The order must stay as it is: BuiltInTheme colours and the theme JSON
// code index colours by position in this table, so moving an entry would put each theme's colours
// into the wrong member.
const std::array<PaletteEntry, numPaletteEntries>& paletteEntries()
{
    static const std::array<PaletteEntry, numPaletteEntries> entries { {
        { "bg", "ground", &Palette::bgGround },
        { "bg", "surface", &Palette::bgSurface },
        { "bg", "surface2", &Palette::bgSurface2 },
        { "bg", "panel", &Palette::bgPanel },
        { "border", "hair", &Palette::borderHair },
        { "border", "focus", &Palette::borderFocus },
        { "text", "primary", &Palette::textPrimary },
        { "text", "secondary", &Palette::textSecondary },
        { "text", "tertiary", &Palette::textTertiary },
        { "text", "disabled", &Palette::textDisabled },
        { "accent", "primary", &Palette::accentPrimary },
        { "accent", "primaryText", &Palette::accentPrimaryText },
        { "accent", "hero", &Palette::accentHero },
        { "accent", "selection", &Palette::accentSelection },
        { "accent", "modRing", &Palette::accentModRing },
        { "accent", "ember", &Palette::accentEmber },
        { "accent", "live", &Palette::accentLive },
        { "semantic", "warn", &Palette::semanticWarn },
        { "semantic", "error", &Palette::semanticError },
        { "source", "velocity", &Palette::sourceVelocity },
        { "source", "key", &Palette::sourceKey },
        { "source", "modwheel", &Palette::sourceModwheel },
        { "source", "aftertouch", &Palette::sourceAftertouch },
        { "source", "lfo1", &Palette::sourceLfo1 },
        { "source", "dcw1", &Palette::sourceDcw1 },
        { "source", "dcw2", &Palette::sourceDcw2 },
        { "control", "fill", &Palette::controlFill },
        { "control", "fillActive", &Palette::controlFillActive },
        { "control", "border", &Palette::controlBorder },
        { "control", "borderHover", &Palette::controlBorderHover },
        { "control", "text", &Palette::controlText },
        { "control", "value", &Palette::controlValue },
    } };
    return entries;
}

namespace
{
constexpr const char* transparentToken = "transparent";

struct TokenSlot
{
    const char* token;
    // Only the "transparent" slot has no palette member behind it.
    juce::Colour* colour; // nullptr for "transparent"
};

// The six source colours have no slot, so no token ever names them. Order decides ties in
// tokenNameForColour: at start-up control.text and text.primary are both 0xfff2f4e8, and the
// search finds "text.primary" first; control.value likewise resolves to "accent.primary".
const std::array<TokenSlot, 26>& tokenSlots()
{
    static const std::array<TokenSlot, 26> slots { {
        { "text.primary", &Palette::textPrimary },
        { "text.secondary", &Palette::textSecondary },
        { "text.tertiary", &Palette::textTertiary },
        { "text.disabled", &Palette::textDisabled },
        { "bg.ground", &Palette::bgGround },
        { "bg.surface", &Palette::bgSurface },
        { "bg.surface2", &Palette::bgSurface2 },
        { "bg.panel", &Palette::bgPanel },
        { "border.hair", &Palette::borderHair },
        { "border.focus", &Palette::borderFocus },
        { "accent.primary", &Palette::accentPrimary },
        { "accent.primaryText", &Palette::accentPrimaryText },
        { "accent.hero", &Palette::accentHero },
        { "accent.selection", &Palette::accentSelection },
        { "accent.modRing", &Palette::accentModRing },
        { "accent.ember", &Palette::accentEmber },
        { "accent.live", &Palette::accentLive },
        { "semantic.warn", &Palette::semanticWarn },
        { "semantic.error", &Palette::semanticError },
        { "control.fill", &Palette::controlFill },
        { "control.fillActive", &Palette::controlFillActive },
        { "control.border", &Palette::controlBorder },
        { "control.borderHover", &Palette::controlBorderHover },
        { "control.text", &Palette::controlText },
        { "control.value", &Palette::controlValue },
        { transparentToken, nullptr },
    } };
    return slots;
}

// The "transparent" slot gives 0x00000000. A theme that sets an earlier token to "#00000000"
// (accent.hero, for example, which need not be opaque) makes that token the first match for
// transparent black, ahead of "transparent".
juce::Colour slotColour (const TokenSlot& slot)
{
    return slot.colour != nullptr ? *slot.colour : juce::Colours::transparentBlack;
}
} // namespace

// The lambda runs once and copies the slot names; they are string literals, so the stored pointers
// stay valid for the life of the process.
const std::array<const char*, 26>& tokenLookupOrder()
{
    static const std::array<const char*, 26> names = []
    {
        std::array<const char*, 26> result {};
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = tokenSlots()[i].token;
        return result;
    }();
    return names;
}

// The match is an exact, case-sensitive comparison with each token, made in slot order; the colour
// comes from the palette at the moment of the call.
juce::Colour tokenColour (const juce::String& token, juce::Colour fallback)
{
    for (const auto& slot : tokenSlots())
        if (token == slot.token)
            return slotColour (slot);
    return fallback;
}

// The comparison is on the packed ARGB value, so two colours that differ only in alpha never
// match; the empty string comes back when no slot matches.
juce::String tokenNameForColour (juce::Colour colour)
{
    for (const auto& slot : tokenSlots())
        if (slotColour (slot).getARGB() == colour.getARGB())
            return slot.token;
    return {};
}

} // namespace kestrix::ui::theme
