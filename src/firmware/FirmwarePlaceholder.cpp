namespace velto {}
