// Small valid lessons for tests: a class, a resource and a whole lesson with sensible defaults, each
// default changed by a chained setter where a test needs a value of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lesson/lesson.h"

namespace torvex::test {

// A resource class as a lesson holds it. Unless told otherwise the ground class "Crew" whose crews
// build 30 m/min of line, the class most tests deploy.
class ClassBuilder {
public:
    ClassBuilder();
    ClassBuilder& Name(std::string name);
    // A ground class: kind "Crew" or "Equipment" and its rate of line building.
    ClassBuilder& Ground(std::string kind, int16_t rate, std::string units = "m/min");
    // An air class: kind "Tanker" or "Helicopter"; no line building.
    ClassBuilder& Air(std::string kind, int16_t endurance = 0, int16_t dropLength = 0);
    const ResourceClass& Get() const { return c_; }
    operator ResourceClass() const { return c_; }

private:
    ResourceClass c_;
};

// A lesson's resource. Unless told otherwise "Crew 1" of the class "Crew", on site from the start at
// $600 an hour.
class ResourceBuilder {
public:
    ResourceBuilder();
    ResourceBuilder& Name(std::string name);
    ResourceBuilder& Of(const ResourceClass& c);  // the class it belongs to
    ResourceBuilder& Callup(int16_t delay);       // waits to be called up, arriving `delay` minutes after
    ResourceBuilder& HourlyCost(int16_t dollars);
    ResourceBuilder& DropCost(int16_t dollars);
    const LessonResource& Get() const { return r_; }
    operator LessonResource() const { return r_; }

private:
    LessonResource r_;
};

// A whole lesson. Unless told otherwise: SampleConditions() (10 mi/h from the west), a map of fuel 1
// in 30 m cells, no classes, resources or events.
class LessonBuilder {
public:
    LessonBuilder();
    LessonBuilder& Conditions(const InitialConditions& ic);
    LessonBuilder& Wind(int16_t mph, int16_t from);
    LessonBuilder& Fuel(uint8_t code);
    LessonBuilder& CellSize(float metres);
    LessonBuilder& Map(std::vector<uint8_t> bitmap);  // a map bitmap of the test's own, instead of fuel and cell size
    LessonBuilder& Ignition(int32_t minute, int16_t x, int16_t y);
    LessonBuilder& Arrival(int32_t minute);
    LessonBuilder& WindChange(int32_t minute, int16_t from, int16_t mph);
    LessonBuilder& End(int32_t minute);
    LessonBuilder& Event(ScenarioEvent e);  // events stay in the order they were given
    LessonBuilder& Class(ResourceClass c);
    LessonBuilder& Resource(LessonResource r);
    // The class "Crew" (once) and a crew of it, as ClassBuilder and ResourceBuilder make them.
    LessonBuilder& Crew(const std::string& name = "Crew 1");

    LessonFile File() const;
    // The file's bytes as the tests' own writer lays them out (LessonFileBytes), not the loader's.
    std::vector<uint8_t> Bytes() const;

private:
    InitialConditions conditions_;
    uint8_t fuel_ = 1;
    float cellSize_ = 30.0f;
    std::optional<std::vector<uint8_t>> map_;
    std::vector<ResourceClass> classes_;
    std::vector<LessonResource> resources_;
    std::vector<ScenarioEvent> events_;
};

}  // namespace torvex::test
