// The driver of the dialog steps (tests/dialogs/dialog_steps.h) on the headless dialogs: each
// dialog that opens plays the steps from where they stand until one closes it; a click that
// opens a dialog returns once the nested dialog has played its steps and closed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/dialog_kit/dialog.h"
#include "platform/dialog_kit/sim/sim_dialogs.h"
#include "tests/dialogs/dialog_script.h"
#include "tests/dialogs/dialog_steps.h"

namespace dialog_steps {

// Plays one list of scripted steps across nested dialogs, turning each step into a call on the
// simulated dialog and a check of the outcome. A step that opens another dialog re-enters Play
// from inside its click, and both runs advance the same position in the list. The inner run
// returns at its closing step and the outer one carries on from there. The opening counts and the
// awaited template ID are shared too, so the outer run can tell whether the right dialog appeared.
class HeadlessSteps {
  public:
    // The steps played in each dialog handed to Play, beginning in the dialog first.
    explicit HeadlessSteps(const Steps& steps, int first = ZDL_IDD_CONFIG)
        : steps_(steps), awaited_(first) {}
    // The steps played in every dialog of script from now on.
    HeadlessSteps(dialogs_test::DialogScript& script, const Steps& steps,
                  int first = ZDL_IDD_CONFIG)
        : HeadlessSteps(steps, first) {
        // The handlers keep a pointer to this object, so it must outlive the last dialog that
        // script drives, and a copy could not take over from it.
        for (const platform::DialogTemplate* t : dialogs::kAllTemplates) {
            script.On(t->id, [this](sim::OpenDialog& d) { Play(d); });
        }
    }
    HeadlessSteps(const HeadlessSteps&) = delete;
    HeadlessSteps& operator=(const HeadlessSteps&) = delete;

    // Every step played, once the dialogs have closed.
    void ExpectAllPlayed() const {
        // next_ moves on before a step runs, so equality means the last step was reached, not that
        // its checks passed.
        EXPECT_EQ(next_, steps_.size()) << "steps left when the dialogs had closed";
    }

    // The dialog d, just opened, plays the steps from where they stand until one closes it.
    void Play(sim::OpenDialog& d) {
        const platform::DialogTemplate* t = TemplateOf(d.TemplateId());
        ASSERT_NE(t, nullptr) << "a dialog of no template: " << d.TemplateId();
        EXPECT_EQ(d.Title(), t->title);
        ++opened_[d.TemplateId()];
        EXPECT_EQ(awaited_, d.TemplateId()) << "a dialog that no step opens: " << t->title;
        // From here no opening is awaited: a dialog brought up by a step other than kOpen finds 0
        // and fails the check above.
        awaited_ = 0;
        std::map<int, std::string> noted;
        while (next_ < steps_.size()) {
            const Step& s = steps_[next_];
            const std::string where = Describe(s, next_) + " in " + std::string(t->title);
            // Advance before acting, since a kOpen click plays the nested steps before it returns.
            // With kOpen at index 3 the nested run starts at 4; if it closes at 6, next_ is 7 when
            // the click returns and this loop goes on there.
            ++next_;
            using A = Step::Act;
            switch (s.act) {
                case A::kClick:
                    EXPECT_TRUE(d.Click(s.control)) << where;
                    break;
                case A::kClickRefused:
                    EXPECT_FALSE(d.Click(s.control)) << where;
                    break;
                case A::kOpen: {
                    const int dialog = static_cast<int>(s.number);
                    // The nested Play raises this count, so the comparison works even if the same
                    // dialog was opened earlier.
                    const int before = opened_[dialog];
                    awaited_ = dialog;
                    EXPECT_TRUE(d.Click(s.control)) << where;
                    EXPECT_EQ(opened_[dialog], before + 1) << where << ": nothing opened";
                    // Cleared in case nothing opened; otherwise a later stray dialog of this
                    // template would pass as awaited.
                    awaited_ = 0;
                    break;
                }
                case A::kSelectCombo:
                    EXPECT_TRUE(d.SelectCombo(s.control, static_cast<int>(s.number))) << where;
                    break;
                case A::kPick: {
                    const int at = dialogs_test::IndexOf(d.ListItems(ZDL_IDC_COMMAND_LIST), s.text);
                    EXPECT_GE(at, 0) << where << ": no item " << s.text;
                    EXPECT_TRUE(d.SelectList(ZDL_IDC_COMMAND_LIST, at)) << where;
                    break;
                }
                case A::kOk:
                    EXPECT_TRUE(d.Click(platform::kIdOk)) << where;
                    break;
                case A::kEnter:
                    EXPECT_TRUE(d.PressOk()) << where;
                    break;
                case A::kCancel:
                    EXPECT_TRUE(d.PressCancel()) << where;
                    break;
                case A::kEscape:
                    EXPECT_TRUE(d.PressEscape()) << where;
                    break;
                case A::kSystemClose:
                    EXPECT_TRUE(d.CloseFromSystemMenu()) << where;
                    break;
                case A::kExpectText:
                    EXPECT_EQ(d.Text(s.control), s.text) << where;
                    break;
                case A::kExpectTicked:
                    EXPECT_EQ(d.Checked(s.control), s.number != 0) << where;
                    break;
                case A::kExpectEnabled:
                    EXPECT_EQ(d.Enabled(s.control), s.number != 0) << where;
                    break;
                case A::kExpectCombo:
                    EXPECT_EQ(d.ComboSelection(s.control), s.number) << where;
                    break;
                case A::kExpectComboItems:
                    EXPECT_EQ(d.ComboItems(s.control), s.items) << where;
                    break;
                case A::kExpectSelected: {
                    const int at = d.ListSelection(s.control);
                    const auto items = d.ListItems(s.control);
                    // No selection compares as empty text, which also keeps a negative index away
                    // from at().
                    EXPECT_EQ(at >= 0 ? items.at(static_cast<std::size_t>(at)) : std::string(),
                              s.text)
                        << where;
                    break;
                }
                case A::kExpectSelectedCode:
                    EXPECT_EQ(d.ListItemData(s.control, d.ListSelection(s.control)), s.number)
                        << where;
                    break;
                case A::kNoteTexts:
                    noted = Texts(d);
                    break;
                case A::kExpectNotedTexts: {
                    // Changed on a copy, so the changes of a later step still count from the note
                    // and not from the previous expectation.
                    auto expected = noted;
                    for (const auto& [id, text] : s.changes) {
                        expected[id] = text;
                    }
                    EXPECT_EQ(Texts(d), expected) << where;
                    break;
                }
            }
            if (s.Closes()) {
                EXPECT_TRUE(d.Ended()) << where << ": the dialog is still open";
                // The steps left belong to the dialog underneath, whose Play resumes after its
                // click.
                return;
            }
        }
        ADD_FAILURE() << "the steps ran out with " << t->title << " open";
        d.PressEscape();
    }

  private:
    static std::map<int, std::string> Texts(const sim::OpenDialog& d) {
        std::map<int, std::string> texts;
        // Play has already checked that the template exists, so the pointer is used directly.
        for (const platform::ControlTemplate& c : TemplateOf(d.TemplateId())->controls) {
            if (NotesTextOf(c.id)) {
                texts[c.id] = d.Text(c.id);
            }
        }
        return texts;
    }

    // The caller's list must outlive this object and stay unchanged during play, because Play
    // holds a reference to the current step across nested runs.
    const Steps& steps_;
    std::size_t next_ = 0;
    int awaited_;
    std::map<int, int> opened_;  // the openings of each template
};

}  // namespace dialog_steps
