// The certificate search's rule: what Enter and Esc do with the field.
#include "coding/frontend/QuilCertSearch.h"

#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"

namespace plox::quil {
namespace {

// Runs each case against a new rule and checks the three results together: whether the dialog
// closes, what the field holds and whether a message was shown.
TEST(CertSearchRule, EnterAndEsc) {
  struct Case {
    std::string field;
    CertSearchKey key;
    bool closes;
    std::string after;
    bool refused;
  };
  // "1000000" passes the digit loop and is refused by the range test, while the empty field is
  // turned away earlier, without a message.
  const std::vector<Case> cases = {
      {"42", CertSearchKey::Enter, true, "000042", false},
      {"999999", CertSearchKey::Enter, true, "999999", false},
      {"0", CertSearchKey::Enter, false, "", true},
      {"000000", CertSearchKey::Enter, false, "", true},
      {"1000000", CertSearchKey::Enter, false, "", true},
      {"", CertSearchKey::Enter, false, "", false},
      {"123", CertSearchKey::Escape, true, "", false},
      {"123", CertSearchKey::Other, false, "123", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // A new fake for each case keeps the request count from carrying over from the case before.
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    TCertSearchRule rule;
    rule.field = c.field;
    EXPECT_EQ(rule.KeyUp(c.key), c.closes);
    EXPECT_EQ(rule.field, c.after);
    // This must be an ASSERT, because requests[0] is read next and needs an entry.
    ASSERT_EQ(dialogs.requests.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(dialogs.requests[0].text, kCertSearchInvalid);
      EXPECT_EQ(dialogs.requests[0].caption, kCertSearchMessageCaption);
    }
  }
}

}  // namespace
}  // namespace plox::quil
