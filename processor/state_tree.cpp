#include "processor/state_tree.h"

#include "processor/parameters.h"
#include "processor/safe_xml.h"

#include <cmath>

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
const juce::Identifier sentinelVersionProperty ("filterOffSentinelsVersion");

constexpr float sentinelTolerance = 0.0001f;
constexpr float oldHighPassOffHz = 10.0f;
constexpr float oldLowPassOffHz = 20000.0f;

// Visits the tree and all of its descendants, each node before its children.
template <typename Visitor>
void visitDepthFirst (juce::ValueTree& node, Visitor&& visit)
{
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
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
    const auto& range = parameter.getNormalisableRange();
    return static_cast<double> (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
}

void migrateParamOffSentinel (juce::ValueTree& node)
{
    if (! node.hasType (paramType))
        return;

    const auto id = node.getProperty (idProperty).toString();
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

        if (auto* parameter = state.getParameter (node.getProperty (idProperty).toString()))
            node.setProperty (valueProperty, defaultRealValue (*parameter), nullptr);
    });
}

void replaceNonFiniteParamValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    for (auto child : tree)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueProperty))
            continue;

        const auto value = static_cast<double> (child.getProperty (valueProperty));

        if (std::isfinite (value))
            continue;

        if (auto* parameter = state.getParameter (child.getProperty (idProperty).toString()))
            child.setProperty (valueProperty, defaultRealValue (*parameter), nullptr);
    }
}

void migrateFilterOffSentinels (juce::ValueTree& tree)
{
    if (! tree.isValid() || tree.hasProperty (sentinelVersionProperty))
        return;

    visitDepthFirst (tree, migrateParamOffSentinel);
    tree.setProperty (sentinelVersionProperty, 1, nullptr);
}

void copySlotBlob (const juce::MemoryBlock& source, juce::MemoryBlock& target)
{
    if (&source != &target)
        target.replaceAll (source.getData(), source.getSize()); // an empty source just resets
}

bool slotBlobFromTree (const juce::ValueTree& tree, juce::MemoryBlock& out)
{
    out.reset();

    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, out);

    return out.getSize() > 0;
}

namespace
{
// Depth is bounded by the parser's tag limit.
void dropTextElements (juce::XmlElement& xml)
{
    xml.deleteAllTextElements();

    for (auto* child : xml.getChildIterator())
        dropTextElements (*child);
}
} // namespace

juce::ValueTree treeFromUntrustedXml (juce::XmlElement& xml)
{
    dropTextElements (xml);
    return juce::ValueTree::fromXml (xml);
}

juce::ValueTree slotTreeFromBlob (const juce::MemoryBlock& blob)
{
    if (blob.getSize() == 0 || blob.getSize() > maxSlotBlobBytes)
        return {};

    if (const auto xml = getXmlFromUntrustedBinary (blob.getData(), blob.getSize()))
        return treeFromUntrustedXml (*xml);

    return {};
}
