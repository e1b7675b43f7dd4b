// The frame around the tabs at the window's minimum size, as a new user meets it: every choice
// list shows its entries whole, and a newly chosen tab opens at its top.
#include <gtest/gtest.h>

#include "page_test.hpp"

namespace vantrel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

class FrameWindowTest : public PageTest {
  protected:
    // Every entry of every choice list of the shown tab that its list cannot show whole, as
    // "<entry>: <width> > <room>"; and how many lists there are.
    static json cut_entries(WindowDriver& window) {
        return window.execute(R"(
          const measure = document.createElement('canvas').getContext('2d');
          const out = { lists: 0, cut: [] };
          for (const select of document.querySelectorAll('main select')) {
            out.lists += 1;
            const style = getComputedStyle(select);
            measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
            const room = select.clientWidth - parseFloat(style.paddingLeft) -
              parseFloat(style.paddingRight);
            const box = select.getBoundingClientRect();
            if (box.left < 0 || box.right > innerWidth) out.cut.push(`outside: ${select.value}`);
            for (const option of select.options) {
              const width = measure.measureText(option.text).width;
              if (!option.hidden && width > room)
                out.cut.push(`${option.text}: ${width.toFixed(1)} > ${room.toFixed(1)}`);
            }
          }
          return out;)");
    }

    static int main_scroll(WindowDriver& window) {
        return window.execute("return Math.round(document.querySelector('main').scrollTop);")
            .get<int>();
    }
};

TEST_F(FrameWindowTest, AtTheMinimumSizeEveryChoiceListShowsItsEntriesWhole) {
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    resize(window, 900, 600);

    struct View {
        const char* tab;
        const char* click;  // a control that brings further lists into view, if any
        int lists;
    };
    for (const View& view : {View{"Tekli İndir", nullptr, 1}, View{"Tekli İndir", "Sadece Ses", 2},
                             View{"Oynatma Listesi", nullptr, 1}, View{"Toplu İndir", nullptr, 1},
                             View{"Ayarlar", "Tarayıcıdan Çek", 1}}) {
        SCOPED_TRACE(std::string(view.tab) + (view.click ? std::string(" / ") + view.click : ""));
        open_tab(window, view.tab);
        if (view.click != nullptr) {
            ASSERT_TRUE(eventually([&] {
                return window.execute(R"(
                  const control = [...document.querySelectorAll('main button, main label')].find(
                    (e) => e.innerText.trim() === arguments[0]);
                  if (control) control.click();
                  return !!control;)",
                                      {view.click}) == true;
            }));
        }
        json found;
        EXPECT_TRUE(eventually([&] {
            found = cut_entries(window);
            return found["lists"] == view.lists;
        })) << found.dump();
        EXPECT_EQ(found["cut"], json::array()) << found.dump();
    }
    open_tab(window, "Tekli İndir");
    ASSERT_TRUE(click(window, "Sadece Ses"));
    screenshot("single-audio-900x600");
}

TEST_F(FrameWindowTest, ANewlyChosenTabOpensAtItsTop) {
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    resize(window, 900, 600);

    // The single tab with its advanced options is taller than the window: scrolled to its end.
    (void)window.execute("document.querySelector('main button[aria-expanded]').click();");
    ASSERT_TRUE(wait_for_text(window, "Bölüm Kırpma (Zaman Damgası)"));
    (void)window.execute("const m = document.querySelector('main'); m.scrollTop = m.scrollHeight;");
    ASSERT_GT(main_scroll(window), 50);

    // The settings are taller still, so they could be shown at that position: they open at
    // their top, and so does the single tab when it is chosen again.
    for (const char* tab : {"Ayarlar", "Tekli İndir"}) {
        SCOPED_TRACE(tab);
        open_tab(window, tab);
        ASSERT_TRUE(wait_for_text(
            window, std::string(tab) == "Ayarlar" ? "Ayarları Kaydet" : "İndirmeyi Başlat"));
        EXPECT_EQ(main_scroll(window), 0);
        const json top_shown = window.execute(R"(
          const main = document.querySelector('main').getBoundingClientRect();
          const first = document.querySelector('[data-tab-view] > *').getBoundingClientRect();
          return first.top >= main.top;)");
        EXPECT_EQ(top_shown, true);
        (void)window.execute(
            "const m = document.querySelector('main'); m.scrollTop = m.scrollHeight;");
    }
}

}  // namespace
}  // namespace vantrel::testing
