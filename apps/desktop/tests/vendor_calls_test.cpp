/*
 * Runs feedback upload and alert mail against a local FakeServer and checks both what is sent and
 * how replies become ApiErrors. Feedback is validated before any request, so refused input leaves
 * the server untouched. Accepted feedback goes out as one multipart form, and alert batches go out
 * as compact JSON. Each reply status and body maps to an error code and message, and an
 * unreachable port gives a NetworkError whose wording differs per call.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "apps/desktop/tests/update_signing.h"
#include "shell/host/alert_mail.h"
#include "shell/host/feedback.h"
#include "tests/fakes/closed_port.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/log_capture.h"

namespace vantorium_desktop_lib {
namespace {

using engine::ApiError;
using engine::ErrorCode;

// Starts with the eight-byte PNG signature, which is what gets the upload labelled as PNG whatever
// its data URL claims.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

ServiceClient client_for(std::string endpoint) {
  return {.endpoint = std::move(endpoint), .client = *netkit::HttpClient::build({})};
}

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

engine::Feedback feedback(std::string message, std::optional<std::string> email = std::nullopt,
                          std::optional<std::string> screenshot = std::nullopt) {
  return {.kind = engine::api::FeedbackKind::Idea,
          .message = std::move(message),
          .email = std::move(email),
          .screenshot = std::move(screenshot)};
}

TEST(FeedbackUpload, RefusesWhatItCannotSendBeforeSending) {
  fakes::FakeServer server;
  const ServiceClient service = client_for(server.url("/v1/feedback"));
  struct Case {
    engine::Feedback sent;
    std::string message;
  };
  // Emptiness is judged after trimming, and length counts characters: 10,001 copies of the
  // two-byte "é" fail, though 10,000 pass in the next test. A blank before data: is refused, while
  // blanks after the comma and at the end are accepted there.
  const Case cases[] = {
      {feedback(" \n\t "), "write a message first"},
      {feedback(repeated("é", 10'001)), "message is longer than 10000 characters"},
      {feedback("hi", "nobody"), "email address looks wrong"},
      {feedback("hi", std::string(250, 'a') + "@b.co"), "email address looks wrong"},
      {feedback("hi", "nobody", "not base64"), "email address looks wrong"},
      {feedback("hi", std::nullopt, "data:image/png,%89PNG"),
       "screenshot must be a base64 data URL"},
      {feedback("hi", std::nullopt, " data:image/png;base64," + desktop_tests::base64(kPng)),
       "screenshot is not valid base64"},
      {feedback("hi", std::nullopt, "iVBORw0KGgo"), "screenshot is not valid base64"},
      {feedback("hi", std::nullopt, "iVBO\nRw0KGgo="), "screenshot is not valid base64"},
      {feedback("hi", std::nullopt, desktop_tests::base64("GIF89a....")),
       "screenshot must be PNG, JPEG or WebP"},
      {feedback("hi", std::nullopt, "data:;base64," + std::string(11'184'813, 'A')),
       "screenshot is too large"},
  };
  // The email is checked before the screenshot, as the case with both wrong shows. Size is checked
  // before base64 validity: 11,184,813 characters is not a multiple of four, yet the error is
  // about size.
  for (const Case& c : cases) {
    const auto sent = upload_feedback(service, c.sent, {});
    ASSERT_FALSE(sent) << c.message;
    EXPECT_EQ(sent.error(), ApiError::invalid_input(c.message));
  }
  // No request reached the server, so each refusal happened before sending.
  EXPECT_TRUE(server.requests().empty());
}

TEST(FeedbackUpload, SendsOneMultipartFormWithThePictureRecognisedByItsBytes) {
  fakes::FakeServer server;
  server.on("POST", "/v1/feedback", {{204}});
  // This is exactly at the 10,000-character limit, with blanks around it that the upload trims.
  const std::string message = repeated("é", 10'000);
  ASSERT_TRUE(
      upload_feedback(client_for(server.url("/v1/feedback")),
                      feedback("  " + message + "\n", " a@b ",
                               "data:image/jpeg;base64,\n" + desktop_tests::base64(kPng) + " "),
                      {}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string type = requests[0].header("Content-Type");
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
  const std::string boundary = type.substr(type.find('=') + 1);
  // The boundary after the = sign must be exactly 67 characters.
  EXPECT_EQ(boundary.size(), 4 * 16 + 3);
  // Kind Idea is sent as "feature" and the email is trimmed. The screenshot is decoded back to
  // kPng and labelled image/png, although its data URL said JPEG.
  const std::vector<fakes::FormPart> expected = {
      {"kind", "", "", "feature"},
      {"message", "", "", message},
      {"app_version", "", "", "0.1.2"},
      {"platform", "", "", "linux-x86_64"},
      {"email", "", "", "a@b"},
      {"screenshot", "screenshot.png", "image/png", std::string(kPng)},
  };
  ASSERT_EQ(requests[0].parts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const fakes::FormPart& got = requests[0].parts[i];
    EXPECT_EQ(std::tie(got.name, got.filename, got.content_type, got.content),
              std::tie(expected[i].name, expected[i].filename, expected[i].content_type,
                       expected[i].content))
        << i;
  }
}

struct ReplyCase {
  fakes::Reply reply;
  ApiError error;
};

TEST(VendorReplies, FeedbackAndAlertMailWordTheServicesAnswers) {
  fakes::FakeServer server;
  const std::string error_body = R"({"error": {"code": "invalid_input", "message": "too short"}})";
  // A 429 gets fixed wording whatever the body says. A 400 becomes invalid input only when the
  // body carries both code and message; otherwise the status text is used.
  const ReplyCase feedback_cases[] = {
      {{429, error_body},
       ApiError(ErrorCode::RateLimited, "Too much feedback at once. Try again later.")},
      {{400, error_body}, ApiError::invalid_input("too short")},
      {{400, R"({"error": {"code": "invalid_input"}})"},
       ApiError(ErrorCode::ServerError, "feedback failed (HTTP 400)")},
      {{502, "<html>bad gateway</html>"},
       ApiError(ErrorCode::ServerError, "feedback failed (HTTP 502)")},
  };
  for (const ReplyCase& c : feedback_cases) {
    server.on("POST", "/v1/feedback", {c.reply});
    EXPECT_EQ(upload_feedback(client_for(server.url("/v1/feedback")), feedback("hi"), {}).error(),
              c.error);
  }
  const engine::AlertEmailRequest test{.kind = "test", .alerts = {}};
  // A 403 with a message keeps that message under ServerError, and an empty body falls back to the
  // status text.
  const ReplyCase mail_cases[] = {
      {{429, error_body},
       ApiError(ErrorCode::RateLimited, "Too many alert emails today. They resume tomorrow.")},
      {{403, R"({"error": {"code": "quota", "message": "over quota"}})"},
       ApiError(ErrorCode::ServerError, "over quota")},
      {{500, ""}, ApiError(ErrorCode::ServerError, "alert email failed (HTTP 500)")},
  };
  for (const ReplyCase& c : mail_cases) {
    server.on("POST", "/v1/alerts/email", {c.reply});
    EXPECT_EQ(post_alert_email(client_for(server.url("/v1/alerts/email")), test, {}).error(),
              c.error);
  }
  fakes::LogCapture logs;
  const fakes::ClosedPort port;
  // No listener is on this port, so each call fails to connect.
  const std::string closed = port.base_url();
  EXPECT_EQ(
      post_alert_email(client_for(closed + "/v1/alerts/email"), test, {}).error(),
      ApiError(ErrorCode::NetworkError, "Could not reach the Vantorium server to send the email."));
  EXPECT_EQ(upload_feedback(client_for(closed + "/v1/feedback"), feedback("hi"), {}).error(),
            ApiError(ErrorCode::NetworkError,
                     "Could not reach the Vantorium server. Check your connection and try again."));
  // Only one captured line carries this message, so the feedback call's network failure does not
  // log it.
  EXPECT_EQ(logs.with_message("alert email request failed").size(), 1u);
}

TEST(AlertMail, PostsTheBatchAsCompactJsonInOrder) {
  fakes::FakeServer server;
  server.on("POST", "/v1/alerts/email", {{202}});
  engine::AlertEmailRequest request{.kind = "alerts", .alerts = {}};
  // Fields go in the order app, keyword, market, from, to. The body shows the quote escaped, the
  // single backslash doubled, ü written as is and each missing bound as null.
  request.alerts.push_back({"Habit \"Garden\"", "tür\\x", "de", std::nullopt, 8});
  request.alerts.push_back({"App", "k", "us", 3, std::nullopt});
  ASSERT_TRUE(post_alert_email(client_for(server.url("/v1/alerts/email")), request, {}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(
      requests[0].body,
      R"({"kind":"alerts","alerts":[{"app":"Habit \"Garden\"","keyword":"tür\\x","market":"de","from":null,"to":8},{"app":"App","keyword":"k","market":"us","from":3,"to":null}]})");
  // An empty batch still writes its alerts array.
  EXPECT_EQ(alert_email_body({.kind = "test", .alerts = {}}), R"({"kind":"test","alerts":[]})");
}

}  // namespace
}  // namespace vantorium_desktop_lib
