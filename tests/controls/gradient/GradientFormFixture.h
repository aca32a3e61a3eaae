#pragma once

// A shown headless form for the gradient controls' tests, with helpers that read its composed frame.

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptRunner.h"

#include <gtest/gtest.h>

class GradientFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetName("GradientTestForm");
        form->SetBounds(0, 0, 400, 200);
        form->SetClientSize(400, 200);
        form->SetColor(clSilver);
        form->Show();
    }
    void TearDown() override { form->Free(); }

    template <class T> T* Make(TWinControl* parent, int left, int top, int width, int height) {
        T* control = new T(form);
        control->SetParent(parent);
        control->SetBounds(left, top, width, height);
        return control;
    }

    // A pixel of the control as the form shows it.
    TColor At(const TControl* control, int x, int y) {
        const TPoint origin = control->FormOrigin();
        return form->Frame().Pixel(origin.X + x, origin.Y + y);
    }

    // Runs pending work so timers tick and the frame is composed.
    void Settle(int ms = 400) { Application->RunFor(ms); }

    TForm* form = nullptr;
};
