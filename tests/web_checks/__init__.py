"""The browser test's checks, a module for each concern of the page (run by tests/web_page.py)."""
