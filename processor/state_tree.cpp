/*
 * Converts parameter-state trees to and from slot blobs and cleans them. Outside data goes through
 * slotTreeFromBlob, getXmlFromUntrustedBinary, parameterTreeFromUntrustedXml and
 * removeInstanceOnlyData, which rebuild a tree of known parameters with finite, in-range values.
 * Outgoing state goes through slotBlobFromLiveTree, slotBlobFromTree and copyXmlToBinary. The
 * filterOffSentinelsVersion marker makes migrateFilterOffSentinels convert old Off values at most
 * once, and live captures are written already marked.
 */
#include "processor/state_tree.h"

#include "processor/number_text.h"
#include "processor/parameters.h"
#include "processor/safe_xml.h"

#include <cmath>
#include <set>

namespace
{
const juce::Identifier stateType (parameterStateType);
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
const juce::Identifier sentinelVersionProperty ("filterOffSentinelsVersion");

// Old Off values are matched within this tolerance because the stored value is read back as a
// float.
constexpr float sentinelTolerance = 0.0001f;
constexpr float oldHighPassOffHz = 10.0f;
constexpr float oldLowPassOffHz = 20000.0f;

// Visits the tree and all of its descendants, each node before its children.
template <typename Visitor>
void visitDepthFirst (juce::ValueTree& node, Visitor&& visit)
{
    // Each child is a ValueTree handle onto the shared node data, so the visitor's changes land in
    // the tree passed in. Recursion depth equals tree depth.
    visit (node);

    for (int i = 0; i < node.getNumChildren(); ++i)
    {
        auto child = node.getChild (i);
        visitDepthFirst (child, visit);
    }
}

// The parameter's default as a real-world value, snapped to a legal value.
double defaultRealValue (const juce::RangedAudioParameter& parameter)
{
    // Example: a default of 0.5 on a 0..100 range with interval 1 converts to 50 and snaps to 50.
    // A default outside 0..1 is clamped first.
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
    const auto& range = parameter.getNormalisableRange();
    return static_cast<double> (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
}

void migrateParamOffSentinel (juce::ValueTree& node)
{
    if (! node.hasType (paramType))
        return;

    const auto id = node.getProperty (idProperty).toString();
    // Only hpfHz near 10 and lpfHz near 20000 are rewritten. A value of 10.00005 counts as 10,
    // while 10.01 is left as it is.
    const auto value = static_cast<float> (node.getProperty (valueProperty));

    if (id == ParamIDs::hpfHz && std::abs (value - oldHighPassOffHz) <= sentinelTolerance)
        node.setProperty (valueProperty, static_cast<double> (highPassOffHz), nullptr);
    else if (id == ParamIDs::lpfHz && std::abs (value - oldLowPassOffHz) <= sentinelTolerance)
        node.setProperty (valueProperty, static_cast<double> (lowPassOffHz), nullptr);
}
} // namespace

void removeInstanceOnlyData (juce::ValueTree& tree)
{
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);
    removeParamsWithId (tree, ParamIDs::bypassOn);
}

void removeParamsWithId (juce::ValueTree& tree, const juce::String& id)
{
    // Walks backwards so that removing child i never shifts a child not yet visited; every
    // duplicate with the id is removed.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);

        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
            tree.removeChild (i, nullptr);
    }
}

bool copyParamFromTree (const juce::ValueTree& source, juce::ValueTree& target, const juce::String& id)
{
    removeParamsWithId (target, id);

    // Only source's first matching PARAM is copied, and as a deep copy, so target never shares a
    // node with source.
    for (const auto& child : source)
    {
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
        {
            target.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }

    return false;
}

void resetParamValuesToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    visitDepthFirst (tree, [&state] (juce::ValueTree& node)
    {
        if (! node.hasType (paramType))
            return;

        // A PARAM whose id names no parameter of state keeps its value.
        if (auto* parameter = state.getParameter (node.getProperty (idProperty).toString()))
            node.setProperty (valueProperty, defaultRealValue (*parameter), nullptr);
    });
}

void migrateFilterOffSentinels (juce::ValueTree& tree)
{
    // Once the marker is set the tree is left alone, so a later genuine value of 10 or 20000 is
    // never rewritten.
    if (! tree.isValid() || tree.hasProperty (sentinelVersionProperty))
        return;

    visitDepthFirst (tree, migrateParamOffSentinel);
    tree.setProperty (sentinelVersionProperty, 1, nullptr);
}

void copySlotBlob (const juce::MemoryBlock& source, juce::MemoryBlock& target)
{
    // Copying a block onto itself is skipped.
    if (&source != &target)
        target.replaceAll (source.getData(), source.getSize()); // an empty source just resets
}

bool slotBlobFromTree (const juce::ValueTree& tree, juce::MemoryBlock& out)
{
    // out is emptied first, so a failed createXml leaves it empty and the result false.
    out.reset();

    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, out);

    return out.getSize() > 0;
}

bool slotBlobFromLiveTree (juce::ValueTree& tree, juce::MemoryBlock& out)
{
    // The live tree already uses the current Off values, so it is marked before writing, and
    // reading the blob back skips migration.
    tree.setProperty (sentinelVersionProperty, 1, nullptr);
    removeInstanceOnlyData (tree);
    return slotBlobFromTree (tree, out);
}

namespace
{
// A parameter's value as read from untrusted XML: finite and inside its range.
double usableRealValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    double value = 0.0;

    if (! readFiniteNumber (text, value))
        return defaultRealValue (parameter);

    const auto& range = parameter.getNormalisableRange();
    // Example on a 0..1 range: "5" gives 1, "abc" gives the default, and "-0" gives 0, because
    // adding 0.0 turns negative zero positive.
    return juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), value) + 0.0; // no "-0"
}

juce::ValueTree makeParam (const juce::RangedAudioParameter& parameter, double value)
{
    juce::ValueTree param (paramType);
    param.setProperty (idProperty, parameter.paramID, nullptr);
    param.setProperty (valueProperty, value, nullptr);
    return param;
}
} // namespace

bool readFiniteNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    auto p = juce::CharPointer_UTF8 (trimmed.toRawUTF8());
    const auto number = readNumber (p);

    // The whole trimmed text must be consumed: " 1.5 " reads as 1.5, but "1.5x" and "12 dB" leave
    // characters behind and fail, as does a non-finite result.
    if (! number || ! p.isEmpty() || ! std::isfinite (*number))
        return false;

    result = *number;
    return true;
}

juce::ValueTree parameterTreeFromUntrustedXml (const UntrustedXmlElement& xml, const juce::AudioProcessorValueTreeState& state)
{
    // The tag must match exactly; any other root yields an invalid tree, which isValidSlotTree
    // rejects.
    if (xml.getTagName() != stateType.toString())
        return {};

    juce::ValueTree tree (stateType);

    if (xml.hasAttribute (sentinelVersionProperty.toString()))
        tree.setProperty (sentinelVersionProperty, 1, nullptr);

    // Each lookup below walks one element's attributes once; every element is
    // visited once, so the work stays linear in the size of the XML.
    std::set<const juce::RangedAudioParameter*> named;

    // Only direct PARAM children count. named admits each parameter once, so a second PARAM for
    // the same id, and any id unknown to state, are skipped.
    for (const auto* child : xml.getChildElements())
    {
        if (child->getTagName() != paramType.toString())
            continue;

        const auto* parameter = state.getParameter (child->getStringAttribute (idProperty.toString()));

        if (parameter != nullptr && named.insert (parameter).second)
            tree.appendChild (makeParam (*parameter, usableRealValue (*parameter, child->getStringAttribute (valueProperty.toString()))),
                              nullptr);
    }

    // Every parameter the XML did not name is added at its default, in processor order, and the
    // cast skips parameters that are not ranged. Example: XML naming one id twice yields that
    // parameter with its first value, then all others at their defaults.
    for (const auto* processorParameter : state.processor.getParameters())
        if (const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (processorParameter))
            if (named.insert (parameter).second)
                tree.appendChild (makeParam (*parameter, defaultRealValue (*parameter)), nullptr);

    return tree;
}

juce::ValueTree slotTreeFromBlob (const juce::MemoryBlock& blob, const juce::AudioProcessorValueTreeState& state)
{
    // The size is checked before parsing, so an empty or oversized blob never reaches the parser.
    if (blob.getSize() == 0 || blob.getSize() > maxSlotBlobBytes)
        return {};

    if (const auto xml = getXmlFromUntrustedBinary (blob.getData(), blob.getSize()))
    {
        // The rebuild gives every parameter a PARAM, bypass too; a slot never holds one.
        auto tree = parameterTreeFromUntrustedXml (*xml, state);
        removeInstanceOnlyData (tree);
        return tree;
    }

    // A failed parse also yields an invalid tree.
    return {};
}
