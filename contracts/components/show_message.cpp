/*
 * Shows the text through the application's display, under the application's title at that moment.
 */
#include "components/show_message.h"

#include "components/application.h"

void ShowMessage(const String& text) {
  Application->Display().showMessageBox(Application->Title.View(), text.View(),
                                        display::MessageKind::Information);
}
