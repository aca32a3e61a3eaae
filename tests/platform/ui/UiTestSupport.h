#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptRunner.h"

#include <gtest/gtest.h>

// Every test starts on a fresh headless backend (its clock at 0) and frees what it created.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { Application->SetBackend(CreateHeadlessBackend()); }
    void TearDown() override { Application->SetScript(nullptr); }

    // A shown form of the given client size, freed by the test.
    static TForm* NewForm(int width = 200, int height = 150) {
        auto* form = new TForm(nullptr);
        form->SetClientSize(width, height);
        return form;
    }
};

// Frees a component at the end of a scope.
struct TFreeGuard {
    TComponent* Component;
    ~TFreeGuard() {
        if (Component)
            Component->Free();
    }
};
