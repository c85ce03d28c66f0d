# Filled in as the tests land.
