/*
 * Settles the permission requests of web views: an answer kept earlier is given at once, otherwise
 * a dialog puts the question and the user's choice is given, remembered and saved. Requests come
 * in through the signal connected by AskForPermissions, are sorted into a kind, and are looked up
 * by the origin of the view's address. The answers live in one list shared by the views, and the
 * same list tells a web context which origins may show notifications. The dialog does not block:
 * its request and origin are held on the heap until the dialog is destroyed.
 */
#include "browser/webkitgtk/Permissions.h"

#include <optional>
#include <string>

#include "OstrelConstants.h"
#include "browser/webkitgtk/DesktopNotifications.h"
#include "browser/webkitgtk/PermissionList.h"
#include "os/UserFolders.h"
#include "text/Translate.h"

namespace browser::webkitgtk {
namespace {

// The answers of this run, read once: every view of the launcher shares them.
struct Answers {
  // Must stay declared before `list`: members are initialized in this order, and the list is
  // loaded through the store.
  PermissionStore store{os::UserDataFolder()};
  PermissionList list = store.Load();
};

// The file is read at the first call only, so an edit made to it while the program runs goes
// unseen, and the next Save replaces it with the list held here.
Answers& KeptAnswers() {
  static Answers answers;
  return answers;
}

// Gives an empty string for a missing address or an origin with no text form; OnPermissionRequest
// then refuses the request, as an empty origin is not keepable.
std::string OriginOf(const char* uri) {
  if (uri == nullptr) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  gchar* text = webkit_security_origin_to_string(origin);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  webkit_security_origin_unref(origin);
  return result;
}

struct Question {
  // Together with the origin this is the key the answer is kept under.
  PermissionKind kind;
  // The question's English, with {origin} for the page's origin: translated
  // when it is asked.
  const char* wants;
};

// What the request asks for, or nothing for one the launcher leaves to the
// engine's default (which refuses).
std::optional<Question> QuestionOf(WebKitPermissionRequest* request) {
  // N_ only marks the texts for translation; the lookup is done by _() in Ask, when the dialog is
  // made.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
    return Question{PermissionKind::kNotifications, N_("{origin} wants to show notifications")};
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
    return Question{PermissionKind::kGeolocation, N_("{origin} wants to know your location")};
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
    return Question{PermissionKind::kClipboardRead, N_("{origin} wants to read the clipboard")};
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Sharing the screen is sorted out before the devices are looked at, so that it is never asked
    // about as a camera or microphone.
    if (webkit_user_media_permission_is_for_display_device(media) != FALSE) return std::nullopt;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
    const bool video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
    // Both devices at once are a kind of their own: an earlier answer for the camera alone does
    // not settle this request, and the test has to come before the single ones.
    if (audio && video)
      return Question{PermissionKind::kCameraAndMicrophone,
                      N_("{origin} wants to use your camera and microphone")};
    if (video) return Question{PermissionKind::kCamera, N_("{origin} wants to use your camera")};
    if (audio)
      return Question{PermissionKind::kMicrophone, N_("{origin} wants to use your microphone")};
  }
  return std::nullopt;
}

void Answer(WebKitPermissionRequest* request, bool allow) {
  if (allow)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
}

// A question on screen; the engine waits for its answer (and refuses should
// the request go unanswered, the dialog gone with its window).
struct OpenQuestion {
  // A reference of its own, taken in Ask and dropped in OnQuestionDestroy.
  WebKitPermissionRequest* request;
  std::string origin;
  PermissionKind kind;
};

void OnQuestionResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<OpenQuestion*>(data);
  // Closing the dialog without choosing decides nothing for later.
  if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT) {
    const bool allow = response == GTK_RESPONSE_ACCEPT;
    // The page gets its answer whether or not it can be kept; a full list only means that the
    // question comes again.
    Answer(open->request, allow);
    Answers& answers = KeptAnswers();
    // The file is written only when the list took the answer.
    if (answers.list.Set(open->origin, open->kind, allow)) answers.store.Save(answers.list);
  } else {
    webkit_permission_request_deny(open->request);
  }
  // Runs OnQuestionDestroy, which frees `open`; nothing may use it after this line.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The one place that frees the question. It runs after a response and also when the parent window
// takes the dialog down with it, where no response handler need have run.
void OnQuestionDestroy(GtkWidget*, gpointer data) {
  auto* open = static_cast<OpenQuestion*>(data);
  g_object_unref(open->request);
  delete open;
}

void Ask(WebKitWebView* view, WebKitPermissionRequest* request, const std::string& origin,
         const Question& question) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The origin is filled in after translation, so translators can place {origin} where their
  // language needs it.
  const std::string asked = text::Format(_(question.wants), {{"origin", origin}});
  // The text goes through "%s" because it holds a page's origin, and a percent sign in it must not
  // be read as a format. A view outside a window gets a dialog without a parent.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", asked.c_str());
  // In a window group of its own, as the script dialogs: the window beneath
  // keeps its close.
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, GTK_WINDOW(dialog));
  // The group stays alive through its window, so the reference from its creation can go.
  g_object_unref(group);
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(ostrel::kApplicationTitle).c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Block"), GTK_RESPONSE_REJECT, _("_Allow"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  // The signal handler returns before the user answers, so the request needs a reference to last
  // until then.
  auto* open =
      new OpenQuestion{WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), origin, question.kind};
  g_signal_connect(dialog, "response", G_CALLBACK(OnQuestionResponse), open);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnQuestionDestroy), open);
  gtk_window_present(GTK_WINDOW(dialog));
}

// FALSE leaves the request to the engine's default; TRUE claims it, either answered already or to
// be answered later by the dialog.
gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const std::optional<Question> question = QuestionOf(request);
  if (!question) return FALSE;
  const std::string origin = OriginOf(webkit_web_view_get_uri(view));
  // Refused without asking, since an answer for such an origin could not be remembered.
  if (!IsKeepableOrigin(origin)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  // Tests that an answer exists, not that it allows: a kept block enters here too and is given as
  // a refusal.
  if (const auto kept = KeptAnswers().list.Find(origin, question->kind)) {
    Answer(request, *kept);
    return TRUE;
  }
  Ask(view, request, origin, *question);
  return TRUE;
}

gboolean OnShowNotification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  ShowOnDesktop(view, notification);
  return TRUE;
}

// Hands over only the notification answers, split into two lists. An origin in neither has no
// answer yet, so its page still gets the question.
void OnInitializeNotificationPermissions(WebKitWebContext* context, gpointer) {
  GList* allowed = nullptr;
  GList* blocked = nullptr;
  for (const PermissionAnswer& answer : KeptAnswers().list.Answers()) {
    if (answer.kind != PermissionKind::kNotifications) continue;
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(answer.origin.c_str());
    if (answer.allow)
      allowed = g_list_prepend(allowed, origin);
    else
      blocked = g_list_prepend(blocked, origin);
  }
  webkit_web_context_initialize_notification_permissions(context, allowed, blocked);
  // Each origin was created in the loop above, so the lists are freed together with their
  // elements.
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

}  // namespace

void AskForPermissions(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(OnShowNotification), nullptr);
}

void KnowNotificationPermissions(WebKitWebContext* context) {
  g_signal_connect(context, "initialize-notification-permissions",
                   G_CALLBACK(OnInitializeNotificationPermissions), nullptr);
}

}  // namespace browser::webkitgtk
