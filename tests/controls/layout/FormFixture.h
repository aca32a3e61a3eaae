#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A shown form on the headless backend, freed after the test. Frame() composes what is pending.
class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORVL_BACKEND", "headless", 0);
        FForm = new TForm(nullptr);
        FForm->SetName("TestForm");
        FForm->SetColor(clWhite);
        FForm->SetClientSize(480, 400);
        FForm->Show();
    }
    void TearDown() override {
        if (FForm)
            FForm->Free();
    }

    const TBitmap& Frame() { return FForm->Frame(); }
    // A copy of the part of the frame a control covers, in its own coordinates.
    TBitmap Shot(const TControl& control) {
        const TBitmap& frame = Frame();
        const TPoint origin = control.FormOrigin();
        TBitmap b(control.Width(), control.Height());
        for (int y = 0; y < control.Height(); ++y)
            for (int x = 0; x < control.Width(); ++x) {
                const TColor c = frame.Pixel(origin.X + x, origin.Y + y);
                std::uint8_t* p = b.ScanLine(y) + 3 * x;
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        return b;
    }

    TForm* FForm = nullptr;
};
