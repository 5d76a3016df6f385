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

bool slotBlobFromLiveTree (juce::ValueTree& tree, juce::MemoryBlock& out)
{
    tree.setProperty (sentinelVersionProperty, 1, nullptr);
    removeInstanceOnlyData (tree);
    return slotBlobFromTree (tree, out);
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

// The framework turns a "base64:" attribute into a block of the size written in
// front of its payload, allocated before anything is decoded: forty bytes can
// ask for gigabytes, or for more than can ever be had (an exception out of the
// host's call).
bool holdsBinaryAttribute (const juce::XmlElement& xml)
{
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        if (xml.getAttributeName (i).startsWith ("base64:"))
            return true;

    for (const auto* child : xml.getChildIterator())
        if (holdsBinaryAttribute (*child))
            return true;

    return false;
}

// What the framework writes at most in place of a value it rewrites: a float
// as a double's shortest text, sign and exponent included.
constexpr size_t maxValueTextGrowthBytes = 32;

// The framework binds each parameter to the child whose "id" names it,
// whatever the child's type, and appends a PARAM for each parameter left over,
// which then takes its default.
void addParamsForUnnamedParameters (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    for (const auto* parameter : state.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || tree.getChildWithProperty (idProperty, ranged->paramID).isValid())
            continue;

        juce::ValueTree param (paramType);
        param.setProperty (idProperty, ranged->paramID, nullptr);
        param.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        tree.appendChild (param, nullptr);
    }
}
} // namespace

juce::ValueTree treeFromUntrustedXml (juce::XmlElement& xml)
{
    if (holdsBinaryAttribute (xml))
        return {};

    dropTextElements (xml);
    return juce::ValueTree::fromXml (xml);
}

bool readsBackAsSlot (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    auto live = tree.createCopy();
    addParamsForUnnamedParameters (live, state);

    juce::MemoryBlock blob;

    if (! slotBlobFromLiveTree (live, blob))
        return false;

    const auto valueGrowth = maxValueTextGrowthBytes * static_cast<size_t> (state.processor.getParameters().size());
    return blob.getSize() + valueGrowth <= maxSlotBlobBytes && slotTreeFromBlob (blob).isValid();
}

juce::ValueTree slotTreeFromBlob (const juce::MemoryBlock& blob)
{
    if (blob.getSize() == 0 || blob.getSize() > maxSlotBlobBytes)
        return {};

    if (const auto xml = getXmlFromUntrustedBinary (blob.getData(), blob.getSize()))
        return treeFromUntrustedXml (*xml);

    return {};
}
