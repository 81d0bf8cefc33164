/*
 * Reads one .qxf XML fixture definition into one Fixture per mode. A single pass collects the
 * manufacturer, the model, every channel definition by name and each mode's ordered channel names
 * and heads; only then is each mode's Fixture built by looking its channel names up. A channel's
 * role comes from its Preset attribute when known, otherwise from its Group and Colour elements;
 * colour ranges come from capabilities carrying a #rrggbb colour and survive only on colour
 * channels. An XML error, or a mode naming an unknown channel, makes the whole file a problem with
 * no types.
 */
#include "fixture_library/qxf_reader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <optional>
#include <utility>

namespace {

// roleFromPreset records that a known preset set the role, so groupRole does not replace it.
struct ChannelDefinition {
    FixtureChannel channel;
    bool roleFromPreset = false;
    QString group;
    bool fine = false;
    QString colour;
};

// channels is indexed by each Channel's Number attribute, so numbers that are skipped leave empty
// names that are looked up like any other.
struct ModeDefinition {
    QString name;
    QStringList channels;
    std::vector<std::vector<int>> heads;
};

// An unknown or missing preset gives nullopt and leaves the role to groupRole.
[[nodiscard]] std::optional<ChannelRole> presetRole(QStringView preset) {
    static const QHash<QString, ChannelRole> roles{
        {QStringLiteral("IntensityMasterDimmer"), ChannelRole::Intensity},
        {QStringLiteral("IntensityDimmer"), ChannelRole::Intensity},
        {QStringLiteral("IntensityRed"), ChannelRole::Red},
        {QStringLiteral("IntensityGreen"), ChannelRole::Green},
        {QStringLiteral("IntensityBlue"), ChannelRole::Blue},
        {QStringLiteral("IntensityWhite"), ChannelRole::White},
        {QStringLiteral("IntensityAmber"), ChannelRole::Amber},
        {QStringLiteral("IntensityUV"), ChannelRole::Uv},
        {QStringLiteral("IntensityCyan"), ChannelRole::Cyan},
        {QStringLiteral("IntensityMagenta"), ChannelRole::Magenta},
        {QStringLiteral("IntensityYellow"), ChannelRole::Yellow},
        {QStringLiteral("PositionPan"), ChannelRole::Pan},
        {QStringLiteral("PositionTilt"), ChannelRole::Tilt},
        {QStringLiteral("ShutterStrobeSlowFast"), ChannelRole::Strobe},
        {QStringLiteral("ShutterStrobeFastSlow"), ChannelRole::Strobe},
        {QStringLiteral("ColorMacro"), ChannelRole::Colour},
        {QStringLiteral("ColorWheel"), ChannelRole::Colour},
    };
    const auto found = roles.constFind(preset.toString());
    if (found == roles.constEnd()) return std::nullopt;
    return *found;
}

// Older definitions say what a channel does with its group, and for an intensity its colour.
[[nodiscard]] ChannelRole groupRole(const ChannelDefinition& definition) {
    // A channel with Byte="1" in its Group is Other, whatever the group.
    if (definition.fine) return ChannelRole::Other;
    const QString& group = definition.group;
    if (group == u"Intensity") {
        static const QHash<QString, ChannelRole> colours{
            {QStringLiteral("Red"), ChannelRole::Red},
            {QStringLiteral("Green"), ChannelRole::Green},
            {QStringLiteral("Blue"), ChannelRole::Blue},
            {QStringLiteral("White"), ChannelRole::White},
            {QStringLiteral("Amber"), ChannelRole::Amber},
            {QStringLiteral("UV"), ChannelRole::Uv},
            {QStringLiteral("Cyan"), ChannelRole::Cyan},
            {QStringLiteral("Magenta"), ChannelRole::Magenta},
            {QStringLiteral("Yellow"), ChannelRole::Yellow},
        };
        // An intensity without a colour is plain intensity; an unrecognised colour name makes it
        // Other.
        if (definition.colour.isEmpty()) return ChannelRole::Intensity;
        return colours.value(definition.colour, ChannelRole::Other);
    }
    if (group == u"Colour") return ChannelRole::Colour;
    if (group == u"Pan") return ChannelRole::Pan;
    if (group == u"Tilt") return ChannelRole::Tilt;
    if (group == u"Shutter") return ChannelRole::Strobe;
    return ChannelRole::Other;
}

// Tries Res1, then Color, then Res; the first that is '#' followed by six characters that parse in
// base 16 wins. The bytes are taken from bits 16, 8 and 0, so "#ff8000" gives 255, 128, 0.
[[nodiscard]] std::optional<LampColour> colourOf(const QXmlStreamAttributes& attributes) {
    for (const char* key : {"Res1", "Color", "Res"}) {
        const QStringView text = attributes.value(QLatin1String(key));
        constexpr qsizetype kHexColour = 7;
        if (text.size() != kHexColour || !text.startsWith(u'#')) continue;
        bool ok = false;
        const uint rgb = text.sliced(1).toUInt(&ok, 16);
        if (!ok) continue;
        return LampColour{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                          static_cast<std::uint8_t>(rgb)};
    }
    return std::nullopt;
}

class QxfParser {
public:
    explicit QxfParser(QIODevice& device) : xml_(&device) {}

    QxfContents parse() {
        QxfContents contents;
        // The root element must be FixtureDefinition; otherwise the XML error, or a generic
        // message when there is none, becomes the problem.
        if (!xml_.readNextStartElement() || xml_.name() != u"FixtureDefinition") {
            contents.problem = xml_.hasError() ? xml_.errorString()
                                               : QStringLiteral("keine QLC+-Gerätedefinition");
            return contents;
        }
        // Looks only at direct children of the root; any other element is skipped whole, along
        // with its contents.
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"Manufacturer")
                manufacturer_ = xml_.readElementText().trimmed();
            else if (xml_.name() == u"Model")
                model_ = xml_.readElementText().trimmed();
            else if (xml_.name() == u"Channel")
                readChannel();
            else if (xml_.name() == u"Mode")
                readMode();
            else
                xml_.skipCurrentElement();
        }
        // Checked after the loop because readNextStartElement just returns false on an XML error.
        if (xml_.hasError()) {
            contents.problem =
                QStringLiteral("Zeile %1: %2").arg(xml_.lineNumber()).arg(xml_.errorString());
            return contents;
        }
        // Building after the whole pass lets a Mode name a Channel defined later in the file. The
        // first mode that fails discards the types already built, so a file gives all its modes or
        // none; a mode with no channels is left out.
        for (const ModeDefinition& mode : modes_) {
            auto type = typeOf(mode);
            if (!type) {
                contents.problem = problem_;
                contents.types.clear();
                return contents;
            }
            if (type->channels.empty()) continue;
            contents.types.push_back(std::move(*type));
        }
        return contents;
    }

private:
    void readChannel() {
        const QString name =
            xml_.attributes().value(QLatin1StringView("Name")).trimmed().toString();
        ChannelDefinition definition;
        if (const auto role = presetRole(xml_.attributes().value(QLatin1StringView("Preset")))) {
            definition.channel.role = *role;
            definition.roleFromPreset = true;
        }
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"Group") {
                definition.fine = xml_.attributes().value(QLatin1StringView("Byte")) == u"1";
                definition.group = xml_.readElementText().trimmed();
            } else if (xml_.name() == u"Colour") {
                definition.colour = xml_.readElementText().trimmed();
            } else if (xml_.name() == u"Capability") {
                readCapability(definition);
            } else {
                xml_.skipCurrentElement();
            }
        }
        // The group decides the role only when no known preset matched.
        if (!definition.roleFromPreset) definition.channel.role = groupRole(definition);
        // Ranges gathered from capabilities are dropped unless the final role is Colour.
        if (definition.channel.role != ChannelRole::Colour) definition.channel.ranges.clear();
        // QHash insert replaces, so of two channels with the same name the later one is used.
        channels_.insert(name, std::move(definition));
    }

    // Min and Max go through toInt, which gives 0 for missing or non-numeric text, and are not
    // range-checked here.
    void readCapability(ChannelDefinition& definition) {
        const QXmlStreamAttributes attributes = xml_.attributes();
        const auto colour = colourOf(attributes);
        if (colour) {
            definition.channel.ranges.push_back({attributes.value(QLatin1StringView("Min")).toInt(),
                                                 attributes.value(QLatin1StringView("Max")).toInt(),
                                                 *colour});
        }
        xml_.skipCurrentElement();
    }

    void readMode() {
        ModeDefinition mode;
        mode.name = xml_.attributes().value(QLatin1StringView("Name")).toString();
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"Channel") {
                const int number = xml_.attributes().value(QLatin1StringView("Number")).toInt();
                const QString channel = xml_.readElementText().trimmed();
                // A Number of 3 on an empty list grows it to four entries; a negative number is
                // ignored, a missing one reads as 0, and a repeated number keeps the later
                // channel.
                if (number >= mode.channels.size()) mode.channels.resize(number + 1);
                if (number >= 0) mode.channels[number] = channel;
            } else if (xml_.name() == u"Head") {
                readHead(mode);
            } else {
                xml_.skipCurrentElement();
            }
        }
        modes_.push_back(std::move(mode));
    }

    void readHead(ModeDefinition& mode) {
        std::vector<int> head;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"Channel")
                head.push_back(xml_.readElementText().toInt());
            else
                xml_.skipCurrentElement();
        }
        // A head that names no channels is not added.
        if (!head.empty()) mode.heads.push_back(std::move(head));
    }

    // Returns nullopt on the first channel name not in channels_, leaving the message in problem_
    // for parse.
    [[nodiscard]] std::optional<Fixture> typeOf(const ModeDefinition& mode) {
        Fixture type;
        type.manufacturer = manufacturer_.toStdString();
        type.model = model_.toStdString();
        type.mode = mode.name.toStdString();
        for (const QString& name : mode.channels) {
            const auto found = channels_.constFind(name);
            if (found == channels_.constEnd()) {
                problem_ = QStringLiteral("Betriebsart „%1“ nennt den unbekannten Kanal „%2“")
                               .arg(mode.name, name);
                return std::nullopt;
            }
            type.channels.push_back(found->channel);
        }
        for (const auto& head : mode.heads) {
            std::vector<int> offsets;
            for (const int offset : head) {
                // Offsets outside the mode's channel count are dropped, and a head left with none
                // is dropped too.
                if (offset >= 0 && offset < type.channelCount()) offsets.push_back(offset);
            }
            if (!offsets.empty()) type.heads.push_back(std::move(offsets));
        }
        return type;
    }

    QXmlStreamReader xml_;
    QString manufacturer_;
    QString model_;
    // Channel definitions by name, filled by readChannel during the pass and read by typeOf
    // afterwards.
    QHash<QString, ChannelDefinition> channels_;
    std::vector<ModeDefinition> modes_;
    QString problem_;
};

}  // namespace

QxfContents readQxf(QIODevice& device) { return QxfParser(device).parse(); }

// A file that cannot be opened gives QFile's error string as the problem.
QxfContents readQxf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QxfContents contents;
        contents.problem = file.errorString();
        return contents;
    }
    return readQxf(file);
}
