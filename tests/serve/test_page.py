"""The page in headless Chromium, driven as a user drives it: two files
chosen, the match pressed, the answer checked against the command line, the
settings changed by hand, the .bpd downloaded; no error in the console. Run
directly: exits 77 (skipped) without chromium, its driver or selenium."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")

if __name__ == "__main__":
    # CI sets FTSD_REQUIRE_BROWSER: there a missing browser is a failure.
    missing = 1 if os.environ.get("FTSD_REQUIRE_BROWSER") else 77
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("skipped: python3-selenium is not installed")
        sys.exit(missing)
    if not CHROMIUM or not DRIVER:
        print("skipped: chromium or chromedriver is not installed")
        sys.exit(missing)
    import pytest
    sys.exit(pytest.main(["-q", "-p", "no:cacheprovider", __file__]))

import pytest  # noqa: E402

from conftest import TOOL, start_server  # noqa: E402

selenium = pytest.importorskip("selenium")
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

if not CHROMIUM or not DRIVER:
    pytest.skip("chromium or chromedriver is not installed", allow_module_level=True)


@pytest.fixture
def browser(tmp_path):
    profile = tempfile.mkdtemp(prefix="ftsd-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1200,2000", f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.set_page_load_timeout(30)
    downloads = tmp_path / "downloads"
    downloads.mkdir()
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    driver.downloads = downloads
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def wait(driver, condition, seconds=60):
    return WebDriverWait(driver, seconds, poll_frequency=0.1).until(lambda d: condition(d))


def canvas_image(driver, selector):
    return driver.execute_script(
        "const c = document.querySelector(arguments[0]); return c ? c.toDataURL() : '';", selector)


def test_a_user_matches_two_files_changes_the_settings_and_downloads_the_result(server, files, browser, tmp_path):
    cli_dir = tmp_path / "cli"
    shutil.copytree(files, cli_dir)
    cli = subprocess.run([TOOL, "match", "co_band.spc", "measured.csv", "--json", "--csv", "-o", "."], cwd=cli_dir,
                         capture_output=True, timeout=120)
    assert cli.returncode == 0, cli.stderr
    expected = json.loads(cli.stdout)
    # wavenumber, measured, matched, residual
    fitted = [[float(v) for v in line.split(",")]
              for line in (cli_dir / "co_band-match.csv").read_text().splitlines()[1:]]

    d = browser
    d.get(server.url)
    d.find_element(By.ID, "reference").send_keys(str(files / "co_band.spc"))
    d.find_element(By.ID, "measured").send_keys(str(files / "measured.csv"))
    # What info says of each file.
    wait(d, lambda d: "Read" in d.find_element(By.ID, "measured-info").text and
         "Read" in d.find_element(By.ID, "reference-info").text)
    assert "6634" in d.find_element(By.ID, "reference-info").text

    d.find_element(By.ID, "match").click()
    wait(d, lambda d: d.find_element(By.ID, "verdict").text != "" and
         len(d.find_elements(By.CSS_SELECTOR, "#fits tbody tr")) == 7)
    rows = d.find_elements(By.CSS_SELECTOR, "#fits tbody tr")
    assert [r.find_element(By.TAG_NAME, "td").text for r in rows] == [w["apodization"] for w in expected["windows"]]
    best = d.find_element(By.CSS_SELECTOR, "#fits tbody tr.best").find_elements(By.TAG_NAME, "td")
    b = expected["best"]
    assert best[0].text == b["apodization"]
    assert best[6].text == f"{b['r_squared']:.6f}"
    assert best[5].text == f"{b['rms']:.3e}"
    shown, error = (float(v) for v in best[1].text.split(" [")[0].split(" ± "))
    assert abs(shown - b["resolution"]) <= error and error == pytest.approx(b["resolution_error"], rel=0.05)
    assert d.find_element(By.ID, "verdict").text == expected["verdict_text"].strip()
    assert len(d.find_elements(By.CSS_SELECTOR, "#match-plots canvas")) == 3

    # By hand starts from the fit: the shift the table shows (at the window's
    # centre), the stretch and the scale, and draws the fit's model: the
    # reduction of the scaled reference, read between its points.
    wait(d, lambda d: "norton-beer-medium" in d.find_element(By.ID, "hand-status").text)
    hand = {k: float(d.find_element(By.ID, "hand-" + k).get_attribute("value")) for k in ("shift", "stretch", "scale")}
    assert hand["shift"] == pytest.approx(b["centre_shift"], abs=1e-5)
    table_shift, table_error = (float(v) for v in best[2].text.split(" [")[0].split(" ± "))
    assert abs(hand["shift"] - table_shift) <= table_error
    assert hand["stretch"] == pytest.approx(b["stretch"], rel=1e-4)
    assert hand["scale"] == pytest.approx(b["scale"], rel=1e-5)
    drawn = d.execute_script("return handPlot.data")
    peak = max(row[2] for row in fitted)
    assert drawn[0] == pytest.approx([row[0] for row in fitted], abs=1e-9)
    gaps = [abs(v - row[2]) for v, row in zip(drawn[2], fitted) if v is not None]
    assert len(gaps) >= len(fitted) - 2 and max(gaps) < 0.05 * peak
    before = canvas_image(d, "#hand-plot canvas")
    assert before
    Select(d.find_element(By.ID, "hand-apodization")).select_by_value("boxcar")
    wait(d, lambda d: "boxcar" in d.find_element(By.ID, "hand-status").text)
    wait(d, lambda d: canvas_image(d, "#hand-plot canvas") != before)

    # The matched .bpd, as the command line wrote it (its time of writing aside).
    d.find_element(By.CSS_SELECTOR, "button.download[data-format=bpd]").click()
    target = d.downloads / "co_band.bpd"
    wait(d, lambda d: target.exists() and not list(d.downloads.glob("*.crdownload")))
    time.sleep(0.2)
    got = target.read_bytes()
    want = (cli_dir / "co_band.bpd").read_bytes()
    assert len(got) == len(want) and got[24:] == want[24:]

    assert d.find_element(By.ID, "message").is_displayed() is False
    errors = [e for e in d.get_log("browser") if e["level"] == "SEVERE"]
    assert errors == []

    d.execute_script("window.scrollTo(0, 0)")
    shot = os.environ.get("FTSD_SCREENSHOT")
    if shot:
        height = d.execute_script("return document.body.scrollHeight")
        d.set_window_size(1200, min(int(height) + 40, 4000))
        d.save_screenshot(shot)


def test_a_user_quantifies_a_mixture_with_three_references(server, browser, tmp_path):
    data = Path(os.environ["FTSD_TEST_DATA"]) / "quantify"
    references = ["gas_a.csv", "gas_b.csv", "gas_c.csv"]
    cli = subprocess.run([TOOL, "quantify", "measured.csv", *references, "--path-length", "2", "-o", str(tmp_path)],
                         cwd=data, capture_output=True, timeout=120)
    assert cli.returncode == 0, cli.stderr
    # The command line's table: "gas_a.csv  0.59948 ± 0.00060  yes  0.29974 ± 0.00030", the
    # detection flag in the third column.
    table = {line.split()[0]: " ".join(w for w in line.split() if w not in ("yes", "no"))
             for line in cli.stdout.decode().splitlines() if line.startswith("gas_")}

    d = browser
    d.get(server.url)
    d.find_element(By.ID, "measured").send_keys(str(data / "measured.csv"))
    d.find_element(By.ID, "references").send_keys("\n".join(str(data / n) for n in references))
    wait(d, lambda d: d.find_element(By.ID, "references-list").text.count("2001 points") == 3)
    d.find_element(By.CSS_SELECTOR, "#quantify-panel details summary").click()
    d.find_element(By.ID, "q-path-length").send_keys("2")
    d.find_element(By.ID, "quantify").click()
    wait(d, lambda d: len(d.find_elements(By.CSS_SELECTOR, "#amounts tbody tr")) == 3)
    rows = [[c.text for c in r.find_elements(By.TAG_NAME, "td")] for r in
            d.find_elements(By.CSS_SELECTOR, "#amounts tbody tr")]
    assert [r[0] for r in rows] == references
    for name, amount, concentration in rows:
        assert " ± " in amount and " ± " in concentration
        assert table[name].split(None, 1)[1].split() == f"{amount} {concentration}".split(), name
    assert "gas_c.csv is not detected" in d.find_element(By.ID, "quantify-notes").text
    assert "norton-beer-medium" in d.find_element(By.ID, "quantify-instrument").text
    assert len(d.find_elements(By.CSS_SELECTOR, "#quantify-plots canvas")) == 3
    assert d.find_element(By.ID, "quantify-message").is_displayed() is False
    assert [e for e in d.get_log("browser") if e["level"] == "SEVERE"] == []

    # A reference the tool cannot read: the command line's words on the page.
    d.find_element(By.ID, "references").send_keys(str(Path(__file__)))
    wait(d, lambda d: "test_page.py" in d.find_element(By.ID, "references-list").text)
    d.find_element(By.ID, "quantify").click()
    wait(d, lambda d: d.find_element(By.ID, "quantify-message").is_displayed())
    assert d.find_element(By.ID, "quantify-message").text.startswith("ftsdegrade quantify: test_page.py")
    # The browser reports the refusals (422) it was answered with, and nothing else.
    severe = [e for e in d.get_log("browser") if e["level"] == "SEVERE"]
    assert severe and all(e["source"] == "network" and "status of 422" in e["message"] for e in severe), severe


def test_a_user_identifies_a_mixture_in_references_and_in_a_library_folder(browser, tmp_path):
    data = Path(os.environ["FTSD_TEST_DATA"]) / "quantify"
    references = ["gas_a.csv", "gas_b.csv", "gas_c.csv"]
    (tmp_path / "gases").mkdir()
    for name in references:
        shutil.copy(data / name, tmp_path / "gases" / name)
    cli = subprocess.run([TOOL, "identify", "measured.csv", *references, "--json"], cwd=data, capture_output=True,
                         timeout=120)
    assert cli.returncode == 0, cli.stderr
    expected = json.loads(cli.stdout)
    table = subprocess.run([TOOL, "identify", "measured.csv", *references], cwd=data, capture_output=True,
                           timeout=120).stdout.decode()
    # "Identified: none", "Present:    gas_a.csv 0.5995 ± 0.0012, gas_b.csv ...", blanks aside.
    verdicts = [" ".join(line.replace("R^2", "R²").split()) for line in table.splitlines()
                if line.startswith(("Identified:", "Present:"))]
    server = start_server(tmp_path / "server-tmp", "--library", str(tmp_path / "gases"))
    try:
        d = browser
        d.get(server.url)
        d.find_element(By.ID, "identify-measured").send_keys(str(data / "measured.csv"))
        d.find_element(By.ID, "library-files").send_keys("\n".join(str(data / n) for n in references))
        wait(d, lambda d: d.find_element(By.ID, "library-list").text.count("2001 points") == 3)
        assert d.find_element(By.ID, "identify-measured-name").text == "measured.csv"
        d.find_element(By.ID, "identify").click()
        wait(d, lambda d: len(d.find_elements(By.CSS_SELECTOR, "#identify-plots canvas")) == 3)
        rows = [[c.text for c in r.find_elements(By.TAG_NAME, "td")] for r in
                d.find_elements(By.CSS_SELECTOR, "#candidates tbody tr")]
        assert [r[1] for r in rows] == [c["file"] for c in expected["candidates"]]
        assert [r[2] for r in rows] == [f"{c['r_squared']:.5f}" for c in expected["candidates"]]
        assert [" ".join(line.split()) for line in d.find_element(By.ID, "identify-verdict").text.splitlines()] == \
            verdicts
        present = [r.find_elements(By.TAG_NAME, "td")[1].text for r in
                   d.find_elements(By.CSS_SELECTOR, "#candidates tbody tr.present")]
        assert sorted(present) == ["gas_a.csv", "gas_b.csv"]
        instrument = d.find_element(By.ID, "identify-instrument").text
        assert expected["ranked_at"]["apodization"] in instrument and expected["instrument_reference"] in instrument
        assert [e for e in d.get_log("browser") if e["level"] == "SEVERE"] == []

        # The server's library folder, by its name.
        d.get(server.url)
        wait(d, lambda d: d.find_element(By.ID, "served-libraries").is_displayed())
        Select(d.find_element(By.ID, "library-folder")).select_by_value("gases")
        d.find_element(By.ID, "identify-measured").send_keys(str(data / "measured.csv"))
        d.find_element(By.ID, "identify").click()
        wait(d, lambda d: len(d.find_elements(By.CSS_SELECTOR, "#identify-plots canvas")) == 3)
        rows = [r.find_elements(By.TAG_NAME, "td")[1].text for r in
                d.find_elements(By.CSS_SELECTOR, "#candidates tbody tr")]
        assert rows == ["gases/" + c["file"] for c in expected["candidates"]]
        assert d.find_element(By.ID, "identify-message").is_displayed() is False
        assert [e for e in d.get_log("browser") if e["level"] == "SEVERE"] == []
    finally:
        assert server.stop() == 0
