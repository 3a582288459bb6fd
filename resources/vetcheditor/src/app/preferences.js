// The script face of the user defaults. The host writes `nativePreferences` once after
// registering its defaults; until then every read answers undefined and writes are refused.
export class Preferences {
  nativePreferences = undefined;

  get(key) {
    const store = this.nativePreferences;
    if (store == null) return undefined;
    const value = store.getPreference(key);
    return value === null ? undefined : value;
  }

  // null or undefined removes the user's value, so the registered default reads again.
  set(key, value) {
    const store = this.nativePreferences;
    if (store == null) throw new Error(`preferences are not available yet (setting "${key}")`);
    store.storePreference(key, value);
  }
}
