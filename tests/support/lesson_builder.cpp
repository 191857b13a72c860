// Small valid lessons for tests, built from defaults and chained setters.
#include "support/lesson_builder.h"

#include <algorithm>
#include <utility>

#include "support/lesson_bytes.h"
#include "support/map_bitmap.h"

namespace torvex::test {

// The default goes through Ground, so the category, the default "m/min" units and the cleared air
// kind are set in one place, as for any ground class.
ClassBuilder::ClassBuilder() {
    c_.ClassName = "Crew";
    Ground("Crew", 30);
}

ClassBuilder& ClassBuilder::Name(std::string name) {
    c_.ClassName = std::move(name);
    return *this;
}

// Switching to ground clears the air kind, but Endurance and DropLength keep whatever an earlier
// Air call gave them.
ClassBuilder& ClassBuilder::Ground(std::string kind, int16_t rate, std::string units) {
    c_.Category = "Ground";
    c_.AirKind.clear();
    c_.GroundKind = std::move(kind);
    c_.RateUnits = std::move(units);
    c_.ProductionRate = rate;
    return *this;
}

// Rate and units are cleared so the class builds no line; ClassBuilder().Air("Tanker") starts from
// the default ground "Crew" and ends with Category "Air" and GroundKind empty, though ClassName
// stays "Crew" unless Name is called.
ClassBuilder& ClassBuilder::Air(std::string kind, int16_t endurance, int16_t dropLength) {
    c_.Category = "Air";
    c_.AirKind = std::move(kind);
    c_.GroundKind.clear();
    c_.RateUnits.clear();
    c_.ProductionRate = 0;
    c_.Endurance = endurance;
    c_.DropLength = dropLength;
    return *this;
}

ResourceBuilder::ResourceBuilder() {
    r_.Name = "Crew 1";
    r_.ClassName = "Crew";
    r_.InitialStatus = "Active";
    r_.HourlyCost = 600;
}

ResourceBuilder& ResourceBuilder::Name(std::string name) {
    r_.Name = std::move(name);
    return *this;
}

// Only the class name is copied, so renaming the class afterwards is not followed by this
// resource.
ResourceBuilder& ResourceBuilder::Of(const ResourceClass& c) {
    r_.ClassName = c.ClassName;
    return *this;
}

// There is no setter back to "Active"; a builder that called Callup stays a callup resource.
ResourceBuilder& ResourceBuilder::Callup(int16_t delay) {
    r_.InitialStatus = "Callup";
    r_.CallupDelay = delay;
    return *this;
}

ResourceBuilder& ResourceBuilder::HourlyCost(int16_t dollars) {
    r_.HourlyCost = dollars;
    return *this;
}

ResourceBuilder& ResourceBuilder::DropCost(int16_t dollars) {
    r_.DropCost = dollars;
    return *this;
}

// Conditions start from SampleConditions; fuel 1 and 30 m cells come from the member defaults.
LessonBuilder::LessonBuilder() : conditions_(SampleConditions()) {}

LessonBuilder& LessonBuilder::Conditions(const InitialConditions& ic) {
    conditions_ = ic;
    return *this;
}

// Only the two wind fields change, so Wind after Conditions overrides the given wind, while
// Conditions after Wind discards it.
LessonBuilder& LessonBuilder::Wind(int16_t mph, int16_t from) {
    conditions_.StartWindSpeed = mph;
    conditions_.StartWindDirection = from;
    return *this;
}

// Fuel and CellSize are only used when no Map was given.
LessonBuilder& LessonBuilder::Fuel(uint8_t code) {
    fuel_ = code;
    return *this;
}

LessonBuilder& LessonBuilder::CellSize(float metres) {
    cellSize_ = metres;
    return *this;
}

LessonBuilder& LessonBuilder::Map(std::vector<uint8_t> bitmap) {
    map_ = std::move(bitmap);
    return *this;
}

// An "IGNITE" event at cell (x, y); the other event fields keep MakeEvent's defaults.
LessonBuilder& LessonBuilder::Ignition(int32_t minute, int16_t x, int16_t y) {
    return Event(MakeEvent(minute, "IGNITE", x, y));
}

LessonBuilder& LessonBuilder::Arrival(int32_t minute) { return Event(MakeEvent(minute, "ARRIVAL")); }

// The direction comes before the speed here, the other way round from Wind(mph, from).
LessonBuilder& LessonBuilder::WindChange(int32_t minute, int16_t from, int16_t mph) {
    ScenarioEvent e = MakeEvent(minute, "WIND CHANGE");
    e.NewWindDirection = from;
    e.NewWindSpeed = mph;
    return Event(std::move(e));
}

LessonBuilder& LessonBuilder::End(int32_t minute) { return Event(MakeEvent(minute, "END OF SIMULATION")); }

LessonBuilder& LessonBuilder::Event(ScenarioEvent e) {
    events_.push_back(std::move(e));
    return *this;
}

LessonBuilder& LessonBuilder::Class(ResourceClass c) {
    classes_.push_back(std::move(c));
    return *this;
}

LessonBuilder& LessonBuilder::Resource(LessonResource r) {
    resources_.push_back(std::move(r));
    return *this;
}

// The default class is added once, by name: Crew("A").Crew("B") gives one class and two resources;
// a class named "Crew" given earlier with other fields is kept, not replaced.
LessonBuilder& LessonBuilder::Crew(const std::string& name) {
    const ResourceClass crews = ClassBuilder();
    if (std::none_of(classes_.begin(), classes_.end(),
                     [&](const ResourceClass& c) { return c.ClassName == crews.ClassName; }))
        Class(crews);
    return Resource(ResourceBuilder().Name(name).Of(crews));
}

LessonFile LessonBuilder::File() const {
    LessonFile l;
    l.Conditions = conditions_;
    l.Classes = classes_;
    l.Resources = resources_;
    l.Events = events_;
    // A bitmap given by Map wins; otherwise a uniform one is built afresh from fuel_ and cellSize_
    // on each call.
    l.MapBitmap = map_ ? *map_ : UniformMapBitmap(fuel_, cellSize_);
    return l;
}

// The same parts and the same choice of map as File, laid out by LessonFileBytes.
std::vector<uint8_t> LessonBuilder::Bytes() const {
    return LessonFileBytes(conditions_, classes_, resources_, events_, map_ ? *map_ : UniformMapBitmap(fuel_, cellSize_));
}

}  // namespace torvex::test
