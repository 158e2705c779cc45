#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <map>
#include <vector>

namespace testsupport
{

// One line of text as it reached the renderer, in device pixels.
struct DrawnText
{
    juce::String text;           // its characters, as far as its typeface maps the glyphs back
    juce::Font font;             // the font of its first glyph
    juce::Rectangle<float> box;  // the box the drawing call gave; empty when it gave none
    juce::Rectangle<float> ink;  // the union of its glyph outlines
    juce::Rectangle<float> clip; // the clip bounds while it was drawn
    bool squeezed = false;       // drawn with a horizontal scale below 1 (a fitted text squeezed)

    // Ends with the three dots that the framework puts where it cuts a text.
    [[nodiscard]] bool isShortened() const { return text.endsWith ("..."); }

    [[nodiscard]] juce::String describe() const
    {
        return "\"" + text + "\" in " + font.getTypefaceName() + " " + font.getTypefaceStyle() + " " + juce::String (font.getHeight(), 1) + " px, box " + box.toString() + ", ink " + ink.toString() + ", clip " + clip.toString();
    }
};

// A software renderer that also records every text drawn through it. Graphics::drawText,
// drawFittedText and the attributed-string drawing ask the context whether their box meets the
// clip right before they draw their glyphs, so the box of a line is the last one asked about
// with no other drawing in between; consecutive glyphs on one baseline form one line.
class TextRecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit TextRecordingContext (const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer (image)
    {
    }

    bool clipRegionIntersects (const juce::Rectangle<int>& area) override
    {
        closeLine();
        pendingBox = area.toFloat().transformedBy (deviceTransform());
        return juce::LowLevelGraphicsSoftwareRenderer::clipRegionIntersects (area);
    }

    void fillRect (const juce::Rectangle<int>& area, bool replaceExistingContents) override
    {
        filled (rectanglePath (area.toFloat()));
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area, replaceExistingContents);
    }

    void fillRect (const juce::Rectangle<float>& area) override
    {
        filled (rectanglePath (area));
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area);
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        otherDrawing();
        juce::LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
    {
        auto inDevice = path;
        inDevice.applyTransform (transform.followedBy (deviceTransform()));
        filled (inDevice);
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        otherDrawing();
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
    }

    // A layer (a component drawn with alpha) is drawn into an image of its own whose pixels
    // start at the layer's top left.
    void beginTransparencyLayer (float opacity) override
    {
        otherDrawing();
        const auto layer = stack->clip != nullptr ? stack->clip->getClipBounds() : juce::Rectangle<int>();
        layerOrigins.push_back (layerOrigin() + layer.getPosition().toFloat());
        juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    }

    void endTransparencyLayer() override
    {
        otherDrawing();
        layerOrigins.pop_back();
        juce::LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& glyphTransform) override
    {
        const auto& font = getFont();
        const auto toDevice = glyphTransform.followedBy (deviceTransform());
        const auto origin = juce::Point<float>().transformedBy (toDevice);

        if (line.text.isNotEmpty() && (std::abs (origin.y - lineBaseline) > 0.5f || origin.x < lastGlyphX))
            closeLine();

        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline);
        const auto height = font.getHeight();
        const auto ink = outline.getBoundsTransformed (
            juce::AffineTransform::scale (height * font.getHorizontalScale(), height).followedBy (toDevice));

        if (line.text.isEmpty())
        {
            line.font = font;
            line.box = pendingBox;
            line.ink = ink;
            line.clip = stack->clip != nullptr ? stack->clip->getClipBounds().toFloat() + layerOrigin()
                                               : juce::Rectangle<float>();
            lineBaseline = origin.y;
        }
        else if (!ink.isEmpty())
        {
            line.ink = line.ink.isEmpty() ? ink : line.ink.getUnion (ink);
        }

        line.text << characterFor (font, glyphNumber);
        line.squeezed = line.squeezed || font.getHorizontalScale() < 0.999f;
        lastGlyphX = origin.x;

        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, glyphTransform);
    }

    // Every line recorded so far.
    [[nodiscard]] const std::vector<DrawnText>& getTexts()
    {
        closeLine();
        return texts;
    }

private:
    [[nodiscard]] juce::Point<float> layerOrigin() const
    {
        return layerOrigins.empty() ? juce::Point<float>() : layerOrigins.back();
    }

    // The context's transform, continued from the current layer into the image's pixels.
    [[nodiscard]] juce::AffineTransform deviceTransform() const
    {
        return stack->transform.getTransform().translated (layerOrigin());
    }

    [[nodiscard]] juce::Path rectanglePath (juce::Rectangle<float> area) const
    {
        juce::Path path;
        path.addRectangle (area);
        path.applyTransform (deviceTransform());
        return path;
    }

    // An opaque fill, outside any translucent layer, hides the texts drawn before it that lie
    // wholly inside it (a panel over a card; not a stroke, whose outline only passes by).
    void filled (const juce::Path& deviceShape)
    {
        otherDrawing();
        const auto& fill = stack->fillType;
        if (!layerOrigins.empty() || !fill.isColour() || !fill.colour.isOpaque() || stack->clip == nullptr)
            return;

        const auto clip = stack->clip->getClipBounds().toFloat();
        const auto covers = [&deviceShape, &clip] (const DrawnText& text)
        {
            const auto ink = text.ink;
            if (!clip.contains (ink) || !deviceShape.getBounds().contains (ink))
                return false;
            for (const auto point : { ink.getTopLeft(), ink.getTopRight(), ink.getBottomLeft(), ink.getBottomRight(), ink.getCentre() })
                if (!deviceShape.contains (point))
                    return false;
            return true;
        };
        texts.erase (std::remove_if (texts.begin(), texts.end(), covers), texts.end());
    }

    void otherDrawing()
    {
        closeLine();
        pendingBox = {};
    }

    void closeLine()
    {
        if (line.text.isNotEmpty())
            texts.push_back (line);
        line = {};
    }

    // The character a glyph stands for in its typeface; '?' for one outside the table.
    juce::juce_wchar characterFor (const juce::Font& font, int glyphNumber)
    {
        const auto typeface = font.getTypefacePtr();
        auto& table = characterTables[typeface.get()];
        if (table.empty())
        {
            juce::String characters;
            for (juce::juce_wchar c = 33; c < 127; ++c)
                characters << juce::String::charToString (c);
            characters << juce::String::fromUTF8 ("\xc2\xb7\xe2\x88\x92\xe2\x80\xa6\xc3\x97\xc2\xb0\xe2\x80\x93\xe2\x80\x94");

            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (characters, glyphs, offsets);
            auto character = characters.getCharPointer();
            for (auto glyph : glyphs)
                table.emplace (glyph, character.getAndAdvance());
            heldTypefaces.add (typeface);
        }

        const auto found = table.find (glyphNumber);
        return found != table.end() ? found->second : (juce::juce_wchar) '?';
    }

    std::vector<DrawnText> texts;
    std::vector<juce::Point<float>> layerOrigins;
    DrawnText line;
    float lineBaseline = 0.0f, lastGlyphX = 0.0f;
    juce::Rectangle<float> pendingBox;
    std::map<const juce::Typeface*, std::map<int, juce::juce_wchar>> characterTables;
    juce::ReferenceCountedArray<juce::Typeface> heldTypefaces;
};

} // namespace testsupport
