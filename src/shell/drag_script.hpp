#pragma once

#include <string_view>

namespace vantrel::shell {

// Injected into the page's top frame before its own scripts. A primary-button press inside
// `app-drag-region` (and not inside `app-no-drag`) arms a move; the native move starts on the
// first movement of more than 3 px, so clicks and double-clicks still reach the page. A
// double-click on the drag area toggles maximisation, as a system title bar does.
inline constexpr std::string_view kDragScript = R"JS((() => {
  const post = (op) => {
    const handler = window.webkit && window.webkit.messageHandlers.vantrel;
    if (handler) handler.postMessage({ kind: 'shell', op, args: {} }).catch(() => {});
  };
  const inDragArea = (target) =>
    target instanceof Element &&
    target.closest('.app-drag-region') !== null &&
    target.closest('.app-no-drag') === null;
  let armed = null;
  window.addEventListener('mousedown', (e) => {
    armed = null;
    if (e.button !== 0 || !inDragArea(e.target)) return;
    if (e.detail === 2) {
      post('window.internal_toggle_maximize');
      return;
    }
    armed = { x: e.screenX, y: e.screenY };
  }, true);
  window.addEventListener('mousemove', (e) => {
    if (armed === null) return;
    if ((e.buttons & 1) === 0) {
      armed = null;
      return;
    }
    if (Math.abs(e.screenX - armed.x) > 3 || Math.abs(e.screenY - armed.y) > 3) {
      armed = null;
      post('window.start_dragging');
    }
  }, true);
  window.addEventListener('mouseup', () => { armed = null; }, true);
})();)JS";

}  // namespace vantrel::shell
