#pragma once
// Fixture of the foundation tests: a clean engine (see EngineTest) and the logger back at its
// start state (level All, no filter, no file) before and after every test.

#include "foundation/Debugx.h"
#include "foundation/Logx.h"

#include "tests/support/EngineTest.h"

namespace foundation_tests {

class FoundationTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetLogger();
    }
    void TearDown() override {
        resetLogger();
        EngineTest::TearDown();
    }

    static void resetLogger() {
        using KorvaneHelper::Logx;
        Logx::setLevel(Logx::eLevel::All);
        Logx::setFilter("");
        Logx::setFilename("");
        KorvaneHelper::Debugx::isActive = false;
    }
};

}  // namespace foundation_tests
