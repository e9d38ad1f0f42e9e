/*
 * Drives the quit flow alone, with a lambda that records each call and returns a preset answer. A
 * plain request goes straight to the lambda, while a forced one is held until it is confirmed. No
 * answer means success and emits the sent signal; a text becomes the message. The steps of the
 * first test build on one another, so its call and signal counts are running totals.
 */
#include "overview/QuitFlow.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using kestrova::core::ListedProcess;
using kestrova::overview::QuitFlow;

// Plain quits go at once, force quits wait for the confirmation; the outcome line and the dialog's words
// follow what the list shows: an application by name, or processes by count.
TEST(QuitFlow, PlainQuitGoesAtOnceForceWaitsForConfirmation) {
    struct Case {
        QuitFlow::Subject subject;
        QString name;
        QString plainSent, forceSent, title, idleTitle, dialogText;
    };
    const Case cases[] = {
        {QuitFlow::Subject::app, "Editor", "Quit sent to Editor.", "Force quit sent to Editor.", "Force quit Editor?",
         "Force quit?", "Force quit ends the app immediately without letting it save. Use Quit first when you can."},
        {QuitFlow::Subject::processes, "", "Quit sent.", "Force quit sent.", "Force quit 2 processes?",
         "Force quit 1 process?",
         "Force quit ends the process immediately without letting it save. Use Quit first when you can."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainSent.toStdString());
        QuitFlow flow(c.subject);
        QList<std::pair<QList<ListedProcess>, bool>> calls;
        // Captured by reference, so assigning a text later changes what the following quits
        // return.
        std::optional<QString> answer;
        flow.setQuitter([&](const QList<ListedProcess>& processes, bool force) {
            calls.append({processes, force});
            return answer;
        });
        QSignalSpy sent(&flow, &QuitFlow::sent);
        const QuitFlow::Request request{c.name, {{11, 5}, {12, 6}}};
        EXPECT_EQ(flow.confirmMessage(), c.dialogText);

        flow.request(request, false);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0], std::make_pair(request.processes, false));
        EXPECT_EQ(flow.messageText(), c.plainSent);
        EXPECT_EQ(sent.size(), 1);

        flow.request(request, true);
        EXPECT_EQ(calls.size(), 1); // nothing sent before the confirmation
        EXPECT_TRUE(flow.confirming());
        EXPECT_EQ(flow.confirmTitle(), c.title);
        flow.cancel();
        EXPECT_FALSE(flow.confirming());
        EXPECT_EQ(calls.size(), 1);
        // With nothing waiting, the title falls back to general words: the application form loses
        // its name and the counting form reads 1 process.
        EXPECT_EQ(flow.confirmTitle(), c.idleTitle);

        flow.request(request, true);
        flow.setConfirming(false); // the dialog closed some other way: the request still waits
        EXPECT_TRUE(flow.pending().has_value());
        // Sends the pending request although confirming is already false. If closing the dialog
        // dropped the request, a confirmation arriving after the close would send nothing.
        flow.confirm();
        ASSERT_EQ(calls.size(), 2);
        EXPECT_TRUE(calls[1].second);
        EXPECT_EQ(flow.messageText(), c.forceSent);
        EXPECT_FALSE(flow.pending());
        EXPECT_EQ(sent.size(), 2);

        answer = "Quit failed: Operation not permitted";
        flow.request(request, false);
        EXPECT_EQ(flow.messageText(), "Quit failed: Operation not permitted");
        EXPECT_TRUE(flow.messageFailed());
        answer = "That is a protected system process.";
        flow.request(request, false);
        EXPECT_FALSE(flow.messageFailed()); // refusals are not drawn red
        EXPECT_EQ(sent.size(), 2);          // neither went out

        flow.request({}, true); // about nothing: changes nothing
        EXPECT_FALSE(flow.confirming());
        // One plain, one confirmed, one failed and one refused quit make four; the cancelled and
        // the empty request add none.
        EXPECT_EQ(calls.size(), 4);
    }
}

TEST(QuitFlow, WithoutAProcessManagerTheQuitFailsInWords) {
    // No quitter is set, so the flow supplies the answer itself and marks it as failed instead of
    // dropping the request silently.
    QuitFlow flow(QuitFlow::Subject::processes);
    flow.request({QString(), {{42, 1}}}, false);
    EXPECT_EQ(flow.messageText(), QuitFlow::kNoManager);
    EXPECT_TRUE(flow.messageFailed());
}
