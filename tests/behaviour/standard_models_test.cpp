// The 40 Scott and Burgan models in the fire behaviour library: their table, the curing of the dynamic
// models' herbaceous load, figures worked by hand from the equations, and the 13 models unchanged.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

#include "behaviour/adapter.h"
#include "behaviour/korrin32/fuel_models.h"
#include "behaviour/korrin32/korrin32.h"
#include "behaviour/korrin32/rothermel.h"

namespace torvex::test {
namespace {

using korrin32::ComputeSurfaceFire;
using korrin32::CuredShare;
using korrin32::FuelModel;
using korrin32::Moistures;
using korrin32::StandardModel;

TEST(StandardModels, SpotRowsMatchThePublishedTable) {
    // Scott and Burgan (2005), RMRS-GTR-153: loads t/ac (1-h, 10-h, 100-h, herbaceous, woody), SAV 1/ft
    // (1-h, herbaceous, woody; 0 where the class is empty), depth ft, dead extinction moisture.
    struct Row {
        int number;
        const char* code;
        bool dynamic;
        double l1, l10, l100, herb, woody, s1, sHerb, sWoody, depth, mx;
    };
    const Row rows[] = {
        {101, "GR1", true, 0.10, 0, 0, 0.30, 0, 2200, 2000, 0, 0.4, 0.15},
        {108, "GR8", true, 0.50, 1.00, 0, 7.30, 0, 1500, 1300, 0, 4.0, 0.30},
        {124, "GS4", true, 1.90, 0.30, 0.10, 3.40, 7.10, 1800, 1600, 1600, 2.1, 0.40},
        {145, "SH5", false, 3.60, 2.10, 0, 0, 2.90, 750, 0, 1600, 6.0, 0.15},
        {149, "SH9", true, 4.50, 2.45, 0, 1.55, 7.00, 750, 1800, 1500, 4.4, 0.40},
        {164, "TU4", false, 4.50, 0, 0, 0, 2.00, 2300, 0, 2000, 0.5, 0.12},
        {165, "TU5", false, 4.00, 4.00, 3.00, 0, 3.00, 1500, 0, 750, 1.0, 0.25},
        {188, "TL8", false, 5.80, 1.40, 1.10, 0, 0, 1800, 0, 0, 0.3, 0.35},
        {201, "SB1", false, 1.50, 3.00, 11.00, 0, 0, 2000, 0, 0, 1.0, 0.25},
        {204, "SB4", false, 5.25, 3.50, 5.25, 0, 0, 2000, 0, 0, 2.7, 0.25},
    };
    for (const Row& r : rows) {
        const FuelModel* m = StandardModel(r.number);
        ASSERT_NE(m, nullptr) << r.code;
        EXPECT_STREQ(m->code, r.code);
        EXPECT_EQ(m->dynamic, r.dynamic) << r.code;
        EXPECT_EQ(m->load1h, r.l1) << r.code;
        EXPECT_EQ(m->load10h, r.l10) << r.code;
        EXPECT_EQ(m->load100h, r.l100) << r.code;
        EXPECT_TRUE(m->liveIsHerb) << r.code;
        EXPECT_EQ(m->loadLive, r.herb) << r.code;
        EXPECT_EQ(m->loadWoody, r.woody) << r.code;
        EXPECT_EQ(m->sav1h, r.s1) << r.code;
        EXPECT_EQ(m->savLive, r.sHerb) << r.code;
        EXPECT_EQ(m->savWoody, r.sWoody) << r.code;
        EXPECT_EQ(m->depthFt, r.depth) << r.code;
        EXPECT_DOUBLE_EQ(m->deadExtinction, r.mx) << r.code;
    }
}

TEST(StandardModels, TheFortyAreKnownByTheirStandardNumbersAndNothingElseIs) {
    const std::set<int> numbers(korrin32::StandardModelNumbers().begin(), korrin32::StandardModelNumbers().end());
    EXPECT_EQ(numbers.size(), 53u);
    std::set<std::string> codes;
    for (int n = 0; n < 256; ++n) {
        const bool standard = (n >= 1 && n <= 13) || (n >= 101 && n <= 109) || (n >= 121 && n <= 124) ||
                              (n >= 141 && n <= 149) || (n >= 161 && n <= 165) || (n >= 181 && n <= 189) ||
                              (n >= 201 && n <= 204);
        EXPECT_EQ(StandardModel(n) != nullptr, standard) << n;
        EXPECT_EQ(numbers.count(n) == 1, standard) << n;
        if (n > 13 && standard) codes.insert(StandardModel(n)->code);
        // Every one of the 40 has fuel to burn and a dynamic model has a herbaceous load to cure.
        if (n > 13 && standard) {
            EXPECT_GT(StandardModel(n)->load1h, 0) << n;
            EXPECT_EQ(StandardModel(n)->dynamic, StandardModel(n)->loadLive > 0) << n;
        }
    }
    EXPECT_EQ(codes.size(), 40u);
    EXPECT_EQ(StandardModel(-101), nullptr);
    EXPECT_EQ(StandardModel(101 + 256), nullptr);
}

TEST(StandardModels, HerbaceousLoadCuresLinearlyFrom120To30Percent) {
    struct Case {
        float herb;  // as the adapter hands it: percent / 100 in single precision
        double cured;
    };
    const Case cases[] = {{0.0f, 1}, {0.10f, 1}, {0.30f, 1}, {0.75f, 0.5}, {0.60f, 2.0 / 3},
                          {1.19f, 1.0 / 90}, {1.20f, 0}, {2.50f, 0}};
    for (const Case& c : cases) EXPECT_NEAR(CuredShare(c.herb), c.cured, 1e-7) << c.herb;
}

// GR2 (1-h 0.10 t/ac at 2000/ft, herbaceous 1.00 t/ac at 1800/ft, depth 1 ft, dead extinction 15 %), dead
// moistures 6 %, midflame wind 5 mi/h (440 ft/min), flat ground, at three herbaceous moistures.
//
// 75 %: cured share (1.20 - 0.75) / 0.90 = 0.5, so 0.5 t/ac joins the dead category at 1800/ft and 6 %.
//   Areas (sigma w): dead 1-h 2000 x 0.10 = 200, dead herbaceous 1800 x 0.5 = 900, live 1800 x 0.5 = 900
//   (all x 0.0459137 / 32). f_i dead = 200/1100, 900/1100; f_dead = 1100/2000 = 0.55.
//   sigma = 0.55 (0.1818 x 2000 + 0.8182 x 1800) + 0.45 x 1800 = 1820.
//   beta = 1.10 x 0.0459137 / 1 / 32 = 0.0015783; beta_op = 3.348 x 1820^-0.8189 = 0.0071633; ratio 0.22033.
//   Gamma'max = 15.203, A = 0.35007, Gamma' = 11.763; I_R = 897.5 Btu/ft2/min (dead 6 % of 15 %, live 75 % of Mx_live = 2.33).
//   xi = 0.031205, phi_w = 23.849, heat sink 31.047 Btu/ft3: R = 897.5 x 0.031205 x 24.849 / 31.047 = 22.41 ft/min.
// 30 %: all 1.00 t/ac dead; no live category: sigma again 1820 (the cured load kept 1800/ft),
//   I_R = 862.3, heat sink 14.838 (the herbaceous load now dries at 6 %): R = 45.06 ft/min.
// 120 %: nothing cures; Mx_live = max(0.15, 2.9 W'(1 - 0.06/0.15) - 0.226) = 0.15 and 120 % damps the live
//   load to nothing: I_R = 94.76 from the 1-h class alone, heat sink 68.40: R = 1.074 ft/min.
TEST(StandardModels, DynamicTransferWorkedByHand) {
    struct Case {
        double herb, cured, sigma, reaction, heatSink, rate, liveExtinction;
    };
    const Case cases[] = {
        {0.75, 0.5, 1820, 897.45, 31.047, 22.414, 2.3304},
        {0.30, 1.0, 1820, 862.29, 14.838, 45.062, 0},
        {1.20, 0.0, 1820, 94.757, 68.399, 1.0742, 0.15},
    };
    const FuelModel& gr2 = *StandardModel(102);
    for (const Case& c : cases) {
        const korrin32::SurfaceFire f = ComputeSurfaceFire(gr2, Moistures{0.06, 0.06, 0.06, c.herb, 1.0}, 440);
        EXPECT_NEAR(f.curedHerbLoad, c.cured, 1e-9) << c.herb;
        EXPECT_NEAR(f.characteristicSav, c.sigma, 1e-9) << c.herb;
        EXPECT_NEAR(f.packingRatio, 0.0015782834, 1e-9) << c.herb;
        EXPECT_NEAR(f.reactionIntensity, c.reaction, c.reaction * 1e-4) << c.herb;
        EXPECT_NEAR(f.heatSink, c.heatSink, c.heatSink * 1e-4) << c.herb;
        EXPECT_NEAR(f.rate, c.rate, c.rate * 1e-4) << c.herb;
        EXPECT_NEAR(f.liveExtinction, c.liveExtinction, 1e-4) << c.herb;
    }
}

// SH9 at herbaceous 60 % (two thirds of 1.55 t/ac cured) with live woody 90 % beside it, and TL8, a dead
// litter model, both at dead moistures 6/7/8 % and 5 mi/h: figures from the same equations by hand.
TEST(StandardModels, ShrubWithWoodyAndLitterWorkedByHand) {
    const korrin32::SurfaceFire sh9 = ComputeSurfaceFire(*StandardModel(149), Moistures{0.06, 0.07, 0.08, 0.60, 0.90}, 440);
    EXPECT_NEAR(sh9.curedHerbLoad, 1.55 * 2 / 3, 1e-9);
    EXPECT_NEAR(sh9.characteristicSav, 1378.0, 0.01);
    EXPECT_NEAR(sh9.liveExtinction, 2.2227, 1e-4);
    EXPECT_NEAR(sh9.reactionIntensity, 11664.4, 1.2);
    EXPECT_NEAR(sh9.rate, 41.900, 0.005);
    EXPECT_NEAR(sh9.flameLength, 15.739, 0.002);

    const korrin32::SurfaceFire tl8 = ComputeSurfaceFire(*StandardModel(188), Moistures{0.06, 0.07, 0.08, 0.60, 0.90}, 440);
    EXPECT_EQ(tl8.curedHerbLoad, 0);
    EXPECT_NEAR(tl8.characteristicSav, 1770.22, 0.01);
    EXPECT_NEAR(tl8.relativePacking, 5.4172, 1e-4);
    EXPECT_NEAR(tl8.reactionIntensity, 3251.25, 0.4);
    EXPECT_NEAR(tl8.rate, 6.7303, 0.0007);
    EXPECT_NEAR(tl8.flameLength, 3.3605, 0.0004);
}

// Only where grass is all the live fuel: with live woody fuel beside it, moving load from the live category
// to the dead shifts both categories' weights, and between 120 % and 30 % the rate can dip (GS2, GS4, SH1
// and TU1 do, by the same equations).
TEST(StandardModels, DrierGrassBurnsFasterInEveryGrassModel) {
    for (int n : korrin32::StandardModelNumbers()) {
        const FuelModel& m = *StandardModel(n);
        if (!m.dynamic) continue;
        const bool grassOnly = m.loadWoody == 0;
        double before = -1;
        for (double herb : {1.50, 1.20, 0.90, 0.60, 0.30}) {
            const double r = ComputeSurfaceFire(m, Moistures{0.06, 0.07, 0.08, herb, 1.2}, 440).rate;
            if (grassOnly) {
                EXPECT_GT(r, before) << m.code << " at herbaceous " << herb;
            }
            before = r;
        }
        // Below 30 % nothing is left to cure, in any dynamic model: only the dead moisture counts.
        EXPECT_EQ(ComputeSurfaceFire(m, Moistures{0.06, 0.07, 0.08, 0.30, 1.2}, 440).rate,
                  ComputeSurfaceFire(m, Moistures{0.06, 0.07, 0.08, 0.05, 1.2}, 440).rate) << m.code;
    }
}

// What the library answered for the 13 models before the 40 joined it, bit for bit: moisture set,
// condition, model, then the head rate, direction of maximum spread, length-to-breadth, the rate
// straight behind and the flame length as float bits.
TEST(StandardModels, TheThirteenAnswerBitForBitAsBefore) {
    struct Golden {
        int moistures, condition, model;
        uint32_t head, direction, lengthToBreadth, back, flame;
    };
    const Golden golden[] = {
        {0, 0, 1, 0x41fbd661u, 0x43340000u, 0x40100000u, 0x3fdd74b5u, 0x3fb31df3u},
        {0, 0, 2, 0x4131d15eu, 0x43340000u, 0x40100000u, 0x3f1c5db2u, 0x3fecb5b2u},
        {0, 0, 3, 0x421df5c4u, 0x43340000u, 0x40100000u, 0x400ae760u, 0x4082eeafu},
        {0, 0, 4, 0x41dac4cbu, 0x43340000u, 0x40100000u, 0x3fc06068u, 0x40c658a2u},
        {0, 0, 5, 0x410daabcu, 0x43340000u, 0x40100000u, 0x3ef92711u, 0x3ff77544u},
        {0, 0, 6, 0x4135951du, 0x43340000u, 0x40100000u, 0x3f1fad2cu, 0x3feebacbu},
        {0, 0, 7, 0x411fc653u, 0x43340000u, 0x40100000u, 0x3f0c7fe4u, 0x3fed5c72u},
        {0, 0, 8, 0x3f2e4298u, 0x43340000u, 0x40100000u, 0x3d193cccu, 0x3eac1fd0u},
        {0, 0, 9, 0x403c3798u, 0x43340000u, 0x40100000u, 0x3e2582c1u, 0x3f66306du},
        {0, 0, 10, 0x4043b3cdu, 0x43340000u, 0x40100000u, 0x3e2c17c9u, 0x3fd02310u},
        {0, 0, 11, 0x40035454u, 0x43340000u, 0x40100000u, 0x3de6f8c7u, 0x3f87ba4du},
        {0, 0, 12, 0x408ebde5u, 0x43340000u, 0x40100000u, 0x3e7b0affu, 0x401e4f79u},
        {0, 0, 13, 0x40ac4845u, 0x43340000u, 0x40100000u, 0x3e977f8du, 0x404e2cfbu},
        {0, 1, 1, 0x42e6e660u, 0x43531883u, 0x405840aeu, 0x402949ccu, 0x4022d285u},
        {0, 1, 2, 0x4207ce26u, 0x43532522u, 0x4056e689u, 0x3f49c4ecu, 0x4045d3d9u},
        {0, 1, 3, 0x42a87924u, 0x435367fdu, 0x4050e36bu, 0x4004d447u, 0x40b98565u},
        {0, 1, 4, 0x4276ef6au, 0x43538048u, 0x40512889u, 0x3fc229d1u, 0x41103b7cu},
        {0, 1, 5, 0x419ea1eeu, 0x435373b6u, 0x40515813u, 0x3ef8ffa2u, 0x403348cau},
        {0, 1, 6, 0x41c23754u, 0x4353876du, 0x405011b1u, 0x3f1a653bu, 0x402959d2u},
        {0, 1, 7, 0x41abb910u, 0x43537d85u, 0x40506a70u, 0x3f08098au, 0x4028c1aeu},
        {0, 1, 8, 0x3fc25c5eu, 0x4353b670u, 0x40500560u, 0x3d1a95e8u, 0x3ef8f510u},
        {0, 1, 9, 0x410176c2u, 0x43533e1eu, 0x4055971fu, 0x3e42d426u, 0x3fb75600u},
        {0, 1, 10, 0x40d5c2d0u, 0x4353b716u, 0x404f6f37u, 0x3e2b071fu, 0x4015150fu},
        {0, 1, 11, 0x406662d5u, 0x43542affu, 0x40473af1u, 0x3dc8b074u, 0x3fafc5deu},
        {0, 1, 12, 0x40f31e3bu, 0x435452efu, 0x40455b9cu, 0x3e580c58u, 0x404a406au},
        {0, 1, 13, 0x41116896u, 0x4354701cu, 0x40447628u, 0x3e8277ceu, 0x40832901u},
        {1, 0, 1, 0x4220178fu, 0x43340000u, 0x40100000u, 0x400cc753u, 0x3fd4368cu},
        {1, 0, 2, 0x41871fceu, 0x43340000u, 0x40100000u, 0x3f6da555u, 0x401ada18u},
        {1, 0, 3, 0x42562637u, 0x43340000u, 0x40100000u, 0x403c507eu, 0x40a490feu},
        {1, 0, 4, 0x4218e365u, 0x43340000u, 0x40100000u, 0x400671a4u, 0x40f93642u},
        {1, 0, 5, 0x4146d768u, 0x43340000u, 0x40100000u, 0x3f2eda72u, 0x401b5f67u},
        {1, 0, 6, 0x41751620u, 0x43340000u, 0x40100000u, 0x3f5784f3u, 0x40156d10u},
        {1, 0, 7, 0x41531228u, 0x43340000u, 0x40100000u, 0x3f399b81u, 0x400ec9d5u},
        {1, 0, 8, 0x3f68ff86u, 0x43340000u, 0x40100000u, 0x3d4ce3aeu, 0x3ed59af0u},
        {1, 0, 9, 0x407f1b73u, 0x43340000u, 0x40100000u, 0x3e6054cbu, 0x3f90a0d4u},
        {1, 0, 10, 0x4087240au, 0x43340000u, 0x40100000u, 0x3e6dacc9u, 0x4001c292u},
        {1, 0, 11, 0x402a2adau, 0x43340000u, 0x40100000u, 0x3e15a374u, 0x3fa3a81du},
        {1, 0, 12, 0x40beef91u, 0x43340000u, 0x40100000u, 0x3ea7e6c3u, 0x40448fccu},
        {1, 0, 13, 0x40e7372du, 0x43340000u, 0x40100000u, 0x3ecb5262u, 0x408062ddu},
        {1, 1, 1, 0x4312c83bu, 0x43531883u, 0x405840aeu, 0x40573b54u, 0x4040e859u},
        {1, 1, 2, 0x424e65c5u, 0x43532522u, 0x4056e689u, 0x3f995330u, 0x40816a70u},
        {1, 1, 3, 0x42e466f6u, 0x435367fdu, 0x4050e36bu, 0x40341439u, 0x40e92d8bu},
        {1, 1, 4, 0x42ac9298u, 0x43538048u, 0x40512889u, 0x4007b14eu, 0x4135387bu},
        {1, 1, 5, 0x41dea772u, 0x435373b6u, 0x40515813u, 0x3f2ebec6u, 0x406122dfu},
        {1, 1, 6, 0x420311b7u, 0x4353876du, 0x405011b1u, 0x3f506434u, 0x4054002du},
        {1, 1, 7, 0x41e2dae9u, 0x43537d85u, 0x40506a70u, 0x3f33b665u, 0x404b0956u},
        {1, 1, 8, 0x4001efe5u, 0x4353b670u, 0x40500560u, 0x3d4eb11du, 0x3f1a7a2eu},
        {1, 1, 9, 0x412f7949u, 0x43533e1eu, 0x4055971fu, 0x3e8408c2u, 0x3fe6616cu},
        {1, 1, 10, 0x41139c6eu, 0x4353b716u, 0x404f6f37u, 0x3e6c3437u, 0x4039e2edu},
        {1, 1, 11, 0x4095424fu, 0x43542affu, 0x40473af1u, 0x3e0204ffu, 0x3fd3f12au},
        {1, 1, 12, 0x412299e4u, 0x435452efu, 0x40455b9cu, 0x3e907f13u, 0x407b1ebau},
        {1, 1, 13, 0x41432622u, 0x4354701cu, 0x40447628u, 0x3eaf18ffu, 0x40a358fcu},
        {2, 0, 1, 0x00000000u, 0x43340000u, 0x40100000u, 0x00000000u, 0x00000000u},
        {2, 0, 2, 0x407f383eu, 0x43340000u, 0x40100000u, 0x3e606e1du, 0x3f652891u},
        {2, 0, 3, 0x41e3b6a9u, 0x43340000u, 0x40100000u, 0x3fc83e06u, 0x40539e2du},
        {2, 0, 4, 0x413314c0u, 0x43340000u, 0x40100000u, 0x3f1d7a10u, 0x404ee9ddu},
        {2, 0, 5, 0x3fffe6aau, 0x43340000u, 0x40100000u, 0x3de1077eu, 0x3f17092eu},
        {2, 0, 6, 0x41039409u, 0x43340000u, 0x40100000u, 0x3ee768d2u, 0x3fc1d8bdu},
        {2, 0, 7, 0x40c1d6afu, 0x43340000u, 0x40100000u, 0x3eaa743bu, 0x3fadcbacu},
        {2, 0, 8, 0x3ef3f0a9u, 0x43340000u, 0x40100000u, 0x3cd682e3u, 0x3e876252u},
        {2, 0, 9, 0x4007b4cdu, 0x43340000u, 0x40100000u, 0x3deeab61u, 0x3f3a11f5u},
        {2, 0, 10, 0x3fe92b32u, 0x43340000u, 0x40100000u, 0x3dcd0a15u, 0x3f97feb8u},
        {2, 0, 11, 0x3f9242e7u, 0x43340000u, 0x40100000u, 0x3d809dd0u, 0x3f2cf9f0u},
        {2, 0, 12, 0x40537285u, 0x43340000u, 0x40100000u, 0x3e39f03eu, 0x400325a5u},
        {2, 0, 13, 0x407b4d42u, 0x43340000u, 0x40100000u, 0x3e5cfc21u, 0x4028654eu},
        {2, 1, 1, 0x00000000u, 0x43531883u, 0x405840aeu, 0x00000000u, 0x00000000u},
        {2, 1, 2, 0x4142eb6au, 0x43532522u, 0x4056e689u, 0x3e90cc64u, 0x3fbf8442u},
        {2, 1, 3, 0x4272de84u, 0x435367fdu, 0x4050e36bu, 0x3fbf7c36u, 0x4095ec52u},
        {2, 1, 4, 0x41ca2344u, 0x43538048u, 0x40512889u, 0x3f1ef07eu, 0x40967659u},
        {2, 1, 5, 0x408f4604u, 0x435373b6u, 0x40515813u, 0x3de0e3e1u, 0x3f5ada27u},
        {2, 1, 6, 0x418cbb9cu, 0x4353876du, 0x405011b1u, 0x3edfc189u, 0x400982f8u},
        {2, 1, 7, 0x4150558bu, 0x43537d85u, 0x40506a70u, 0x3ea50a54u, 0x3ff72075u},
        {2, 1, 8, 0x3f880a04u, 0x4353b670u, 0x40500560u, 0x3cd865feu, 0x3ec3d122u},
        {2, 1, 9, 0x40bab073u, 0x43533e1eu, 0x4055971fu, 0x3e0c7926u, 0x3f94326fu},
        {2, 1, 10, 0x407eaf45u, 0x4353b716u, 0x404f6f37u, 0x3dcbc538u, 0x3fd9bd28u},
        {2, 1, 11, 0x40004a51u, 0x43542affu, 0x40473af1u, 0x3d5f81dfu, 0x3f6002e7u},
        {2, 1, 12, 0x40b4119bu, 0x435452efu, 0x40455b9cu, 0x3e2004e4u, 0x40278c75u},
        {2, 1, 13, 0x40d41a1fu, 0x4354701cu, 0x40447628u, 0x3e3e4f0eu, 0x40564097u},
    };
    const float moistures[3][5] = {{0.06f, 0.07f, 0.08f, 1.2f, 0.9f}, {0.03f, 0.04f, 0.05f, 0.6f, 0.7f},
                                   {0.12f, 0.13f, 0.14f, 3.0f, 1.5f}};
    // Wind ft/min, from degrees, slope degrees, aspect.
    const float conditions[2][4] = {{440, 0, 0, 0}, {880, 30, 25, 200}};
    FireBehaviourLibrary library;
    Korrin32_Instance* before = Korrin32_MakeCurrent(&library.Instance());
    for (const Golden& g : golden) {
        const float* m = moistures[g.moistures];
        const float* c = conditions[g.condition];
        Korrin32_Create();
        Korrin32_Moisture(m[0], m[1], m[2], m[3], m[4]);
        float head = 0, direction = 0, lengthToBreadth = 0;
        Korrin32_Cell(static_cast<int16_t>(g.model), c[0], c[1], c[2], c[3], &head, &direction, &lengthToBreadth);
        const float back = Korrin32_BurnRate(direction + 180);
        const float flame = Korrin32_FlameLength();
        const auto at = ::testing::Message() << "model " << g.model << " moistures " << g.moistures << " condition "
                                             << g.condition;
        EXPECT_EQ(std::bit_cast<uint32_t>(head), g.head) << at;
        EXPECT_EQ(std::bit_cast<uint32_t>(direction), g.direction) << at;
        EXPECT_EQ(std::bit_cast<uint32_t>(lengthToBreadth), g.lengthToBreadth) << at;
        EXPECT_EQ(std::bit_cast<uint32_t>(back), g.back) << at;
        EXPECT_EQ(std::bit_cast<uint32_t>(flame), g.flame) << at;
    }
    Korrin32_MakeCurrent(before);
}

}  // namespace
}  // namespace torvex::test
