# The version of the settings cmake/wine-prefix.sh makes; sourced by the
# scripts that check a prefix's marker. Raise it when those settings change.
VANTELLE_PREFIX_VERSION=2
# Whether the prefix at $1 has the settings of this version.
vantelle_prefix_ready() {
  [ "$(cat "$1/.vantelle-ready" 2>/dev/null)" = "$VANTELLE_PREFIX_VERSION" ]
}
